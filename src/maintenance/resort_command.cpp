#include "maintenance.h"

#include "framework/application.h"
#include "framework/catalogue_lock.h"
#include "framework/errors.h"
#include "record_window/frm_istoriki.h"
#include "record_window/splash/frm_splash_names.h"

#include <string>
#include <vector>

namespace melodrion {

namespace {

// The last `count` non-empty lines of a job's output, joined by CR LF.
std::string lastLines(const std::string& text, std::size_t count)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text + "\n") {
        if (c == '\n') {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    std::string out;
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        out += (out.empty() ? "" : "\r\n") + lines[i];
    return out;
}

} // namespace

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
    w.forgetCoverPanel();
    app.closeAllFiles();
    app.unload(w);
    // The window keeps the catalogue's lock and hands it to its job, which rewrites the record
    // file holding it too: no other program can take the catalogue while the job runs, and the
    // job is not refused as a second writer.
    CatalogueLock* lock = CatalogueLock::held();
    if (lock)
        lock->handToJob();
    try {
        p.startJob(job);
    } catch (const Failure&) {
        if (lock)
            lock->takeBackFromJob();
        // The record file is closed and the window gone: the splash below rebuilds it, and the
        // notice keeps saying what was last really done.
        p.showMessage(std::string(job) + " could not be started.", MsgButtons::OK, MsgIcon::Error, title, false);
        app.show(app.form(splash_window::Window));
        return;
    }
    p.showMessage("When the black window goes off, click to restart Melodrion.", MsgButtons::OK, MsgIcon::Information,
                  title, false);
    // The record file is reopened only once the job has let go of it: a window rebuilt while the
    // job still rewrites the file would show the old catalogue and lose the edits made in it.
    const JobEnd end = p.waitForJob();
    if (lock)
        lock->takeBackFromJob();
    if (end.status != 0)
        p.showMessage(std::string("The Sorting job ") + job + " failed (exit status " + std::to_string(end.status) +
                          "). Your Collection was NOT Re-Sorted; it is as it was before." +
                          (end.output.empty() ? "" : "\r\nThe job's last words:\r\n" + lastLines(end.output, 5)),
                      MsgButtons::OK, MsgIcon::Error, title, false);
    app.show(app.form(splash_window::Window));
    if (end.status == 0)
        w.cursor().sortedBy(by == SortBy::Composer ? 2 : 1);
}

} // namespace melodrion
