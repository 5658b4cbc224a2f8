#include "maintenance.h"

#include "platform/application.h"
#include "platform/errors.h"
#include "record_window/frm_istoriki.h"

namespace melodrion {

void resortCatalogue(FrmIstoriki& w, SortBy by)
{
    Application& app = w.app();
    Platform& p = app.platform();
    const std::string title =
        by == SortBy::Composer ? "Melodrion 5.0x64 - Sorting by Composer" : "Melodrion 5.0x64 - Sorting by Identity";
    const char* job = by == SortBy::Composer ? ComposerJob : IdentityJob;
    if (p.showMessage("1. To Sort properly, you MUST NOT have used double quotes ('') in ANY textbox.\r\n"
                      "2. Before you begin Sorting, use the 'File\\BackUp' command.\r\n"
                      "Shall I start Sorting your Collection now ?",
                      MsgButtons::OKCancel, MsgIcon::Question, title, false) != MsgResult::OK)
        return;
    w.CoverShown = 0;
    app.closeAllFiles();
    app.unload(w);
    bool started = true;
    try {
        p.startCommand(job);
    } catch (const Failure&) {
        // The record file is closed and the window gone: the splash below rebuilds it, and the
        // notice keeps saying what was last really started.
        started = false;
        p.showMessage(std::string(job) + " could not be started.", MsgButtons::OK, MsgIcon::Error, title, false);
    }
    if (started)
        p.showMessage("When the black window goes off, click to restart Melodrion.", MsgButtons::OK,
                      MsgIcon::Information, title, false);
    app.show(app.form("frmSplash"));
    if (started)
        w.SortState = by == SortBy::Composer ? 2 : 1;
}

} // namespace melodrion
