#pragma once

#include <QIcon>
#include <QImage>

namespace melodrion {

// The id the desktop entry, the icon and the AppStream metadata are installed under; task bars
// match a window to its menu entry by it.
inline constexpr const char* DesktopId = "org.melodrion.melodrion";

// The program's icon painted at a square size: a compact disc with a note over it. The build
// writes the installed icon files from it; the windows take it straight from here, so that a
// program that is not installed shows it too.
QImage paintProgramIcon(int size);

// The icon at the sizes window managers ask for.
QIcon programIcon();

} // namespace melodrion
