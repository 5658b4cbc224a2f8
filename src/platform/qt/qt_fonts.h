#pragma once

#include "framework/form.h"

#include <QFont>
#include <QString>

#include <string>

namespace melodrion {

// The host family for a font the windows name: the Windows sans-serif faces map to a
// Greek-capable sans font, the serif faces to a serif one, and "courier" to a fixed-pitch font
// so that printed columns hold.
QString hostFamily(const std::string& name, bool serif = false);

// A screen font sized in pixels as the points would be at 96 dpi, so that captions fit the
// controls whatever the host's dpi.
QFont screenFont(const FontSpec& spec);

// The drawing area's font and line pitch (pixels). A page of the multi window is eight entries of
// five lines, its longest text line 160 columns (identity, composer and title) and "Opus No ="
// stands at column 120. At the window's opening size, a client area of about 815 by 482 pixels
// at 96 dpi, all forty lines and all 160 columns fit: a fixed-pitch face of 10 pixels (7.5
// points) narrowed to 84 per cent of its width, lines 12 pixels apart.
QFont drawingAreaFont();
constexpr int DrawingLinePitch = 12;

// A printer font: sized in points; fixed pitch for the Courier names.
QFont printerFont(const std::string& name, double points);

} // namespace melodrion
