#pragma once

#include "framework/codepage.h"

#include <QString>

#include <string>

namespace melodrion {

// The core keeps its texts in Windows-1253; widgets speak Unicode. These two are the only
// crossings.
QString qtText(const std::string& cp1253);
inline std::string coreText(const QString& text) { return codepage::fromUtf8(text.toStdString()); }

// Message prompts and multi-line boxes break lines with CR LF in the core and with LF in Qt.
inline QString qtLines(const std::string& cp1253)
{
    QString t = qtText(cp1253);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}
inline std::string coreLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return coreText(text);
}

// 15 twips to a pixel at 96 dpi.
constexpr int TwipsPerPixel = 15;
inline int pixels(int twips) { return (twips * 2 + TwipsPerPixel) / (2 * TwipsPerPixel); }

} // namespace melodrion
