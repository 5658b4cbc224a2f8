#include "aux_windows.h"
#include "frm_about.h"
#include "frm_help.h"

#include "platform/application.h"

#include <memory>

namespace melodrion {

void showShortcutKeys(Application& app) { app.show(app.form("frmHelp")); }
void showAbout(Application& app) { app.show(app.form("frmAbout")); }
void showDedication(Application& app) { app.show(app.form("AlbumConv")); }

void openHelpFile(Application& app) { app.platform().openHelp(app.paths().host(HelpFileName).string()); }

namespace {

// The multi window's "&Help" menu leads to the same windows as the record window's. Its items are
// bound here unless the window binds them itself.
void bindMultiWindowHelp(Application& app)
{
    Form* multi = app.findForm("frmMulti");
    if (!multi)
        return;
    const std::pair<const char*, void (*)(Application&)> items[] = {
        {"mnuHelp1", showShortcutKeys}, {"mnuHelp2", openHelpFile}, {"mnuAbout", showAbout}};
    for (const auto& [item, command] : items)
        if (multi->hasMenu(item) && !multi->hasClickHandler(item))
            multi->onClick(item, [&app, command] { command(app); });
}

} // namespace

void addAuxiliaryWindows(Application& app)
{
    app.add(std::make_unique<FrmAbout>(app));
    app.add(std::make_unique<FrmHelp>(app));
    app.add(std::make_unique<AlbumConv>(app));
    bindMultiWindowHelp(app);
}

} // namespace melodrion
