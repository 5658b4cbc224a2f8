#include "import_convert.h"

#include "catalogue_writer.h"
#include "import.h"
#include "framework/codepage.h"
#include "text.h"

#include <cstdio>

namespace melodrion::exchange {

namespace {

std::string codePointName(char32_t cp)
{
    char u[16];
    std::snprintf(u, sizeof u, "U+%04X", static_cast<unsigned>(cp));
    return u;
}

bool isCombiningMark(char32_t cp) { return cp >= 0x0300 && cp <= 0x036F; }

} // namespace

std::string ValuePlace::text() const
{
    std::string s(input);
    s += ": row " + std::to_string(row);
    if (line > 0)
        s += " (line " + std::to_string(line) + ")";
    s += ", column ";
    s += column;
    return s;
}

std::string missingNames(const std::vector<std::string>& names, const char* what)
{
    std::string s = std::string("no ") + what + (names.size() == 1 ? " '" : "s '");
    for (std::size_t i = 0; i < names.size(); ++i)
        s += (i ? "', '" : "") + names[i];
    return s + "'";
}

StoreCounts storeValue(CatalogRecord& record, Field field, std::string_view utf8, const ValuePlace& place,
                       const std::function<void(const std::string&)>& report)
{
    return storeValue(record, field, utf8, place,
                      [&](const ValuePlace& at, const std::string& what) { report(at.text() + ": " + what); });
}

StoreCounts storeValue(CatalogRecord& record, Field field, std::string_view utf8, const ValuePlace& place,
                       const std::function<void(const ValuePlace&, const std::string&)>& report)
{
    StoreCounts counts;
    const std::size_t width = fieldWidth(field);
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii && utf8.size() <= width) {
        record.store(field, utf8);
        return counts;
    }
    if (!ascii) {
        if (auto bad = firstMalformedByte(utf8))
            throw ImportError(place.text() + ": not UTF-8 (byte " + std::to_string(*bad + 1) + " of the value)");
        for (std::size_t i = 0; i < utf8.size();) {
            const std::size_t at = i;
            const char32_t cp = decodeAt(utf8, i);
            if (cp < 0x80 || codepage::hasPlace(cp))
                continue;
            ++counts.standIns;
            std::string line(1, '\'');
            line.append(utf8.substr(at, i - at));
            line += "' (";
            line += codePointName(cp);
            line += ") is not in the code page, ";
            if (isCombiningMark(cp)) {
                line += "left out";
            } else {
                line += "stored as '";
                line += codepage::toUtf8(std::string(1, static_cast<char>(codepage::fromUnicode(cp))));
                line += '\'';
            }
            report(place, line);
        }
    }
    const std::string bytes = ascii ? std::string(utf8) : codepage::fromUtf8(utf8);
    if (bytes.size() > width) {
        ++counts.cuts;
        report(place, std::to_string(bytes.size()) + " characters cut to " + std::to_string(width) +
               ", losing '" + codepage::toUtf8(std::string_view(bytes).substr(width)) + "'");
    }
    record.store(field, bytes);
    return counts;
}

void takeRows(CatalogueWriter& out, ImportResult& result, const std::vector<char>& entries, std::size_t count,
              const StoreCounts& counts)
{
    result.cuts += counts.cuts;
    result.standIns += counts.standIns;
    out.add(entries.data(), count);
    result.rows += static_cast<std::int64_t>(count);
}

} // namespace melodrion::exchange
