#include "aux_windows.h"
#include "frm_about.h"
#include "frm_help.h"

#include "platform/application.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace melodrion {

void showShortcutKeys(Application& app) { app.show(app.form("frmHelp")); }
void showAbout(Application& app) { app.show(app.form("frmAbout")); }
void showDedication(Application& app) { app.show(app.form("AlbumConv")); }

// The catalogue folder's help file, or else the one installed with the program; with neither,
// the viewer reports the catalogue folder's as missing.
void openHelpFile(Application& app)
{
    std::filesystem::path file = app.paths().host(HelpFileName);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !app.paths().dataDir().empty() &&
        std::filesystem::is_regular_file(app.paths().dataDir() / HelpFileName, ec))
        file = app.paths().dataDir() / HelpFileName;
    app.platform().openHelp(file.string());
}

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
    for (const auto& entry : items) {
        const char* item = entry.first;
        void (*command)(Application&) = entry.second; // a plain variable: a lambda may capture it
        if (multi->hasMenu(item) && !multi->hasClickHandler(item))
            multi->onClick(item, [&app, command] { command(app); });
    }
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
