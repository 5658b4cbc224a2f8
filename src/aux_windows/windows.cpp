#include "aux_windows.h"
#include "frm_about.h"
#include "frm_help.h"

#include "aux_windows/album_conv_names.h"
#include "aux_windows/frm_about_names.h"
#include "aux_windows/frm_help_names.h"
#include "framework/application.h"
#include "multi/frm_multi_names.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace melodrion {

void showShortcutKeys(Application& app) { app.show(app.form(help_window::Window)); }
void showAbout(Application& app) { app.show(app.form(about_window::Window)); }
void showDedication(Application& app) { app.show(app.form(dedication_window::Window)); }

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
    Form* multi = app.findForm(multi_window::Window);
    if (!multi)
        return;
    const std::pair<const char*, void (*)(Application&)> items[] = {
        {multi_window::ShortcutKeysItem, showShortcutKeys}, {multi_window::HelpItem, openHelpFile}, {multi_window::AboutItem, showAbout}};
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
