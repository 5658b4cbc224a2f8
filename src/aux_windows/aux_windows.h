#pragma once

#include <string>

namespace melodrion {

class Application;
class FrmIstoriki;

// The help, about, shortcut-keys and dedication windows.
void addAuxiliaryWindows(Application& app);
// Binds help, about, shortcut keys and the dedication to the record window.
void installAuxiliary(FrmIstoriki& w);

constexpr const char* HelpFileName = "MDHelp400.HLP";
constexpr const char* DedicateeName = "K. Andreou";

// The commands of the "&Help" and dedication menus, shared by the record and the multi window.
// Each window opens without blocking the window it was opened from; a window that already shows
// comes to the front without loading again.
void showShortcutKeys(Application& app); // frmHelp
void showAbout(Application& app);        // frmAbout
void showDedication(Application& app);   // AlbumConv
// Asks the help viewer for the help file of the working directory, at its contents page. The
// viewer itself reports a missing file.
void openHelpFile(Application& app);

} // namespace melodrion
