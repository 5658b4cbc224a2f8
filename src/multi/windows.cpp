#include "frm_multi.h"

#include "framework/application.h"
#include "record_window/frm_istoriki.h"
#include "record_window/frm_istoriki_names.h"

namespace melodrion {

void addMultiWindow(Application& app, std::shared_ptr<Catalogue> catalogue)
{
    Form& multi = app.add(std::make_unique<FrmMulti>(app, std::move(catalogue)));
    // MULTI and Multi Mode lead from the record window here, the cover windows closed first. They
    // are bound by this window, which the record window below it does not know.
    auto& record = app.get<FrmIstoriki>(record_window::Window);
    auto toMulti = [&record, &multi] {
        record.unloadCoverWindows();
        record.app().show(multi);
    };
    record.onClick(record_window::MultiButton, toMulti);
    record.onClick(record_window::MultiModeItem, toMulti);
}

} // namespace melodrion
