#include "program.h"

#include "record_window/frm_istoriki.h"
#include "record_window/splash/frm_splash.h"

namespace melodrion {

void addCoverWindows(Application& app);
void addMultiWindow(Application& app);
void addAuxiliaryWindows(Application& app);

std::unique_ptr<Application> makeProgram(Platform& platform, PathMap paths)
{
    auto app = std::make_unique<Application>(platform, std::move(paths));
    app->add(std::make_unique<FrmIstoriki>(*app));
    app->add(std::make_unique<FrmSplash>(*app));
    addCoverWindows(*app);
    addMultiWindow(*app);
    addAuxiliaryWindows(*app);
    return app;
}

void startProgram(Application& app)
{
    app.deliver([&] { app.show(app.form("frmIstoriki")); });
}

} // namespace melodrion
