#pragma once

#include "platform/form.h"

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

// A printer font: sized in points; fixed pitch for the Courier names.
QFont printerFont(const std::string& name, double points);

} // namespace melodrion
