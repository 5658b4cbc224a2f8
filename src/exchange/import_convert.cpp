/*
 * Turns one UTF-8 value at a time into code page bytes in a record's field, telling what was lost
 * on the way, and hands finished batches of records to the catalogue writer. A value passes
 * through fixed steps: refuse NUL and malformed bytes, compose, report characters without a place,
 * convert, measure against the width, store. Faults are thrown as ImportError with the value's
 * place in the text; losses are only reported and counted. No state outlives a call.
 */
#include "import_convert.h"

#include "catalogue_writer.h"
#include "import.h"
#include "framework/codepage.h"
#include "text.h"

#include <utf8proc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace melodrion::exchange {

namespace {

std::string codePointName(char32_t cp)
{
    char u[16];
    // Four digits at the least: 0x301 gives U+0301, 0x1F600 gives U+1F600. The longest code point,
    // U+10FFFF, fits the buffer with room to spare.
    std::snprintf(u, sizeof u, "U+%04X", static_cast<unsigned>(cp));
    return u;
}

bool isCombiningMark(char32_t cp) { return cp >= 0x0300 && cp <= 0x036F; }

// Whether well-formed UTF-8 is surely in composed form already: Latin before the combining marks,
// and the Greek letters of the code page, none of which change under NFC or combine with a letter
// before them. Anything else is put through the normalisation, which knows every case.
bool surelyComposed(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = decodeAt(utf8, i);
        // U+0387 is left out of the Greek range because NFC turns it into U+00B7.
        if (cp < 0x0300 || (cp >= 0x0386 && cp <= 0x03CE && cp != 0x0387))
            continue;
        return false;
    }
    return true;
}

std::string composed(std::string_view utf8)
{
    utf8proc_uint8_t* out = nullptr;
    // utf8proc allocates the result with malloc, so it is copied and then released with free, not
    // delete.
    const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                                            static_cast<utf8proc_ssize_t>(utf8.size()), &out,
                                            static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (n < 0)
        return std::string(utf8); // well-formed text is always mapped; kept as it is otherwise
    std::string s(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
    std::free(out);
    return s;
}

// The character (from 1) at a byte of a value, counting the characters before it.
std::size_t characterAt(std::string_view utf8, std::size_t byte)
{
    std::size_t chars = 1;
    // Continuation bytes (10xxxxxx) are not counted. For C3 A9 00 and byte 2, C3 adds one and A9
    // nothing: character 2.
    for (std::size_t i = 0; i < byte && i < utf8.size(); ++i)
        chars += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    return chars;
}

// The code page's text of UTF-8 in which the export's sign for a zero byte stands for one.
std::string inCodePage(std::string_view utf8)
{
    constexpr std::string_view Sign = "\xE2\x90\x80";
    std::size_t at = utf8.find(Sign);
    if (at == std::string_view::npos)
        return codepage::fromUtf8(utf8);
    std::string bytes;
    std::size_t from = 0;
    for (; at != std::string_view::npos; at = utf8.find(Sign, from)) {
        // The stretches between signs are converted apart, each sign's three bytes becoming a
        // single zero byte: "a", sign, "b" is five bytes in and three out.
        bytes += codepage::fromUtf8(utf8.substr(from, at - from));
        bytes += '\0';
        from = at + Sign.size();
    }
    bytes += codepage::fromUtf8(utf8.substr(from));
    return bytes;
}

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
    // The lambda takes two arguments, so this picks the other overload and does not call itself.
    return storeValue(record, field, utf8, place,
                      [&](const ValuePlace& at, const std::string& what) { report(at.text() + ": " + what); });
}

StoreCounts storeValue(CatalogRecord& record, Field field, std::string_view utf8, const ValuePlace& place,
                       const std::function<void(const ValuePlace&, const std::string&)>& report)
{
    StoreCounts counts;
    const std::size_t width = fieldWidth(field);
    bool ascii = true, nul = false;
    for (char c : utf8) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        nul = nul || c == '\0';
    }
    if (nul) {
        const std::size_t at = utf8.find('\0');
        throw ImportError(place.text() + ": a NUL byte (character " + std::to_string(characterAt(utf8, at)) +
                          " of the value)");
    }
    // Plain ASCII that fits can lose nothing, so it is stored as it is, without conversion.
    if (ascii && utf8.size() <= width) {
        record.store(field, utf8);
        return counts;
    }
    // Declared out here because `utf8` may come to view it and is still read after the block.
    std::string normal;
    if (!ascii) {
        // Checked before composing and decoding, which rely on well-formed text, and while
        // positions still refer to the value as given.
        if (auto bad = firstMalformedByte(utf8)) {
            if (place.encoding)
                throw ImportError(place.text() + ": a byte that is not " + place.encoding + " (character " +
                                  std::to_string(characterAt(utf8, *bad)) + " of the value)");
            throw ImportError(place.text() + ": not UTF-8 (byte " + std::to_string(*bad + 1) + " of the value)");
        }
        if (!surelyComposed(utf8)) {
            normal = composed(utf8);
            utf8 = normal;
        }
        for (std::size_t i = 0; i < utf8.size();) {
            const std::size_t at = i;
            const char32_t cp = decodeAt(utf8, i);
            // The sign for a zero byte is no loss: inCodePage makes a zero byte of it.
            if (cp < 0x80 || cp == ZeroByteSign || codepage::hasPlace(cp))
                continue;
            ++counts.standIns;
            std::string line(1, '\'');
            line.append(utf8.substr(at, i - at));
            line += "' (";
            line += codePointName(cp);
            line += ") is not in the code page, ";
            // A mark that is still separate here found no letter to combine with during
            // composition.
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
    // The width is compared with converted bytes, not UTF-8 ones: eight letters and a zero-byte
    // sign are 11 bytes of UTF-8 but 9 here, and fit a width of 10.
    const std::string bytes = ascii ? std::string(utf8) : inCodePage(utf8);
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
    // Losses count for the whole batch, even those in rows the writer then leaves out.
    result.cuts += counts.cuts;
    result.standIns += counts.standIns;
    const std::size_t leftOut = out.add(entries.data(), count);
    // Of 1024 rows with 24 left out, 1000 are added to the rows and 24 to the duplicates.
    result.rows += static_cast<std::int64_t>(count - leftOut);
    result.duplicates += static_cast<std::int64_t>(leftOut);
}

} // namespace melodrion::exchange
