/*
 * Converts code-page text to UTF-8, and checks, decodes and prints UTF-8 text. Conversion goes
 * through a table built once from the code page and then only read, the one state kept here.
 * printable() uses firstMalformedByte() to decide which bytes to escape, while decodeAt() does no
 * checking and counts on text that has already passed. The append functions add to the caller's
 * string and leave what it holds in place.
 */
#include "text.h"

#include "framework/codepage.h"

#include <array>
#include <cstdint>

namespace melodrion::exchange {

namespace {

struct Utf8Table {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> length{};
};

Utf8Table buildTable()
{
    Utf8Table t;
    for (int b = 0; b < 256; ++b) {
        const std::string u = codepage::toUtf8(std::string(1, static_cast<char>(b)));
        t.length[b] = static_cast<std::uint8_t>(u.size());
        for (std::size_t i = 0; i < u.size() && i < 4; ++i)
            t.bytes[b][i] = u[i];
    }
    return t;
}

const Utf8Table& table()
{
    // Built on the first call; the language makes this initialisation happen once even when
    // several threads arrive together.
    static const Utf8Table t = buildTable();
    return t;
}

} // namespace

void appendUtf8(std::string& out, std::string_view cp1253)
{
    const Utf8Table& t = table();
    const std::size_t start = out.size();
    // Makes room for the longest case, three bytes for each input byte, and cuts the string to
    // size at the end. This relies on no table entry being longer than three bytes.
    out.resize(start + cp1253.size() * 3);
    char* p = out.data() + start;
    for (unsigned char b : cp1253) {
        if (b == 0) {
            *p++ = '\xE2';
            *p++ = '\x90';
            *p++ = '\x80';
        } else if (b < 0x80) {
            *p++ = static_cast<char>(b);
        } else {
            // Copies three bytes whatever the length and advances by the real one; the surplus is
            // overwritten by the next character or cut off at the end.
            const auto& u = t.bytes[b];
            p[0] = u[0];
            p[1] = u[1];
            p[2] = u[2];
            p += t.length[b];
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

// Returns the offset of the sequence's lead byte even when a later byte is at fault: 'a' followed
// by E2 82 and the end of the text gives 1.
std::optional<std::size_t> firstMalformedByte(std::string_view s)
{
    const auto* u = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = u[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0; // overlong
            else if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F; // past U+10FFFF
        } else {
            return i;
        }
        // The length test comes first, so that a sequence cut off by the end of the text is
        // refused before its missing bytes are read.
        if (i + len > n || u[i + 1] < lo || u[i + 1] > hi)
            return i;
        for (std::size_t k = 2; k < len; ++k)
            if ((u[i + k] & 0xC0) != 0x80)
                return i;
        i += len;
    }
    return std::nullopt;
}

std::string printable(std::string_view s)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            // Tests just this one sequence. If it fails, only its first byte is escaped and the
            // scan resumes at the next, so a cut-off E2 82 comes out as \xe2\x82.
            if (i + len <= s.size() && !firstMalformedByte(s.substr(i, len))) {
                out.append(s.substr(i, len));
                i += len;
                continue;
            }
        }
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\x";
            out += Hex[c >> 4];
            out += Hex[c & 0xF];
        }
        ++i;
    }
    return out;
}

std::string_view trimmedOfBlanksAndTabs(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Needs i inside the text and on a lead byte, whose value alone sets the length. For E2 90 80 the
// bits build up as 0x2, 0x90 and 0x2400, and i moves by 3.
char32_t decodeAt(std::string_view s, std::size_t& i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    const std::size_t len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    return cp;
}

void appendDecimal(std::string& out, std::int64_t n)
{
    // The magnitude as unsigned, so that the smallest value has one too.
    auto u = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    if (n < 0)
        out += '-';
    char digits[24];
    int k = 0;
    // Digits come lowest first and are then written backwards: 120 is stored as 0, 2, 1. Testing
    // after the first digit makes zero come out as "0".
    do {
        digits[k++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u > 0);
    while (k > 0)
        out += digits[--k];
}

} // namespace melodrion::exchange
