#include "qt_fonts.h"

#include <QFontDatabase>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <cctype>
#include <cmath>

namespace melodrion {
namespace {

std::string folded(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

QString firstInstalled(std::initializer_list<const char*> families)
{
    for (const char* f : families)
        if (QFontDatabase::hasFamily(QString::fromLatin1(f)))
            return QString::fromLatin1(f);
    return QString::fromLatin1(*families.begin());
}

bool isCourier(const std::string& f) { return f.rfind("courier", 0) == 0 || f == "fixedsys" || f == "lucida console"; }

bool isSerif(const std::string& f)
{
    return f == "times new roman" || f == "times" || f == "ms serif" || f == "serif" || f == "georgia";
}

bool isWindowsSans(const std::string& f)
{
    return f == "ms sans serif" || f == "arial" || f == "tahoma" || f == "verdana" || f == "system" ||
           f == "ms shell dlg" || f == "microsoft sans serif" || f == "sans serif" || f.empty();
}

} // namespace

QString hostFamily(const std::string& name, bool serif)
{
    const std::string f = folded(name);
    if (isCourier(f))
        return firstInstalled({"Liberation Mono", "DejaVu Sans Mono"});
    if (serif || isSerif(f))
        return firstInstalled({"Liberation Serif", "DejaVu Serif"});
    if (isWindowsSans(f))
        return firstInstalled({"Liberation Sans", "DejaVu Sans"});
    return QString::fromStdString(name);
}

QFont screenFont(const FontSpec& spec)
{
    // A control's font is applied with every change of the control (a scan changes the boxes
    // thousands of times), and asking the font database costs far more than the change: each
    // font is looked up once.
    static std::map<std::tuple<std::string, double, bool, bool>, QFont> made;
    const auto key = std::make_tuple(spec.family, spec.points, spec.bold, spec.serif);
    if (auto it = made.find(key); it != made.end())
        return it->second;
    QFont font(hostFamily(spec.family, spec.serif));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.points * 96.0 / 72.0))));
    font.setBold(spec.bold);
    font.setStyleHint(spec.serif ? QFont::Serif : QFont::SansSerif);
    made.emplace(key, font);
    return font;
}

QFont drawingAreaFont()
{
    QFont font(firstInstalled({"DejaVu Sans Mono", "Liberation Mono"}));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(10);
    font.setStretch(84);
    // Hinting that moves glyphs sideways would round each advance to whole pixels and undo the
    // narrowing; only the heights are fitted to the pixel grid.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

QFont printerFont(const std::string& name, double points)
{
    QFont font(hostFamily(name));
    font.setPointSizeF(points > 0 ? points : 10.0);
    if (isCourier(folded(name))) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    return font;
}

} // namespace melodrion
