#include "program.h"

#include "aux_windows/aux_windows.h"
#include "maintenance/maintenance.h"
#include "multi/frm_multi.h"
#include "printing/install.h"
#include "record_window/frm_istoriki.h"
#include "record_window/frm_istoriki_names.h"
#include "record_window/splash/frm_splash.h"
#include "search/install.h"

namespace melodrion {

// The program is put together here, at the top, so that each subsystem knows only the layers
// below it: the record window is made with its own commands, then each subsystem above it binds
// its commands to it, in the order they were always bound.
std::unique_ptr<Application> makeProgram(Platform& platform, PathMap paths)
{
    auto app = std::make_unique<Application>(platform, std::move(paths));
    // The catalogue both windows show, one at a time.
    auto catalogue = std::make_shared<Catalogue>();
    // Bound before the window is added, which keeps its design as it then stands.
    auto record = std::make_unique<FrmIstoriki>(*app, catalogue);
    installFinds(*record);
    installPrinting(*record);
    installMaintenance(*record);
    installAuxiliary(*record);
    app->add(std::move(record));
    app->add(std::make_unique<FrmSplash>(*app));
    addCoverWindows(*app);
    addMultiWindow(*app, catalogue);
    addAuxiliaryWindows(*app);
    return app;
}

void startProgram(Application& app)
{
    app.deliver([&] { app.show(app.form(record_window::Window)); });
}

} // namespace melodrion
