#include "qt_text.h"

#include <array>

namespace melodrion {

QString qtText(const std::string& cp1253)
{
    // Every byte of the code page, the undefined ones included, is one UTF-16 unit; long lists
    // are converted item by item at start-up, so a table beats a round trip through UTF-8.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = static_cast<char16_t>(codepage::toUnicode(static_cast<unsigned char>(b)));
        return t;
    }();
    QString out(static_cast<qsizetype>(cp1253.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (unsigned char b : cp1253)
        *d++ = QChar(table[b]);
    return out;
}

} // namespace melodrion
