/*
 * Converts between UTF-8 and single-byte Windows-1253 text and builds sort keys from the stored
 * bytes. Both directions rest on one pair of tables, built at first use and constant afterwards.
 * toUtf8 looks up each byte and encodes it; fromUtf8 decodes a code point, drops combining marks
 * and stores a byte, falling back to a plain letter or a question mark. sortKey works on stored
 * bytes alone and needs no table.
 */
#include "codepage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace melodrion::codepage {
namespace {

constexpr char32_t kPrivateBase = 0xF700;

// Base letters for U+00C0..U+017F; '?' where no letter fits (× ÷).
constexpr std::string_view kLatin1Letters =
    "AAAAAAACEEEEIIIIDNOOOOO?OUUUUYTs"
    "aaaaaaaceeeeiiiidnooooo?ouuuuyty";
constexpr std::string_view kLatinExtA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// fromUnicode indexes these strings by offset after a range test alone, so their lengths must
// match the ranges exactly.
static_assert(kLatin1Letters.size() == 64);
static_assert(kLatinExtA.size() == 128);

struct Tables {
    std::array<char32_t, 256> toUni{};
    std::unordered_map<char32_t, unsigned char> fromUni;
};

// The byte table is taken once from the C library's Windows-1253 converter; the bytes it
// rejects are the code page's undefined ones and get private-use code points.
Tables buildTables()
{
    Tables t;
    iconv_t cd = iconv_open("UTF-32LE", "CP1253");
    for (int b = 0; b < 256; ++b) {
        // The starting value stands unless the converter supplies a better one: a rejected byte
        // 0xAA keeps 0xF7AA, which maps back to 0xAA.
        char32_t cp = kPrivateBase + static_cast<char32_t>(b);
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            char in = static_cast<char>(b);
            unsigned char out[8];
            char* inp = &in;
            size_t inLeft = 1;
            char* outp = reinterpret_cast<char*>(out);
            size_t outLeft = sizeof out;
            // Resets the converter, so a rejected byte leaves no state behind for the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Four bytes left of eight means exactly one UTF-32 unit was written; it is put
            // together lowest byte first.
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && outLeft == 4)
                cp = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
        } else if (b < 0x80) {
            cp = static_cast<char32_t>(b);
        }
        t.toUni[b] = cp;
        t.fromUni.emplace(cp, static_cast<unsigned char>(b));
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return t;
}

const Tables& tables()
{
    // A local static is initialised once even when several threads ask first.
    static const Tables t = buildTables();
    return t;
}

// Picks the shortest form for the code point. U+03B1 takes two bytes: 0xC0 | 0x0E gives 0xCE, and
// 0x80 | 0x31 gives 0xB1.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point; a malformed sequence yields U+FFFD and advances one byte.
char32_t nextCodePoint(std::string_view s, size_t& i)
{
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Covers a stray continuation byte and a sequence cut off by the end of the text, before any
    // byte past the end is read.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            // Moving by one byte only lets decoding pick up again at a valid character right after
            // the broken lead byte.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

bool isCombiningMark(char32_t cp) { return cp >= 0x0300 && cp <= 0x036F; }

} // namespace

char32_t toUnicode(unsigned char byte) { return tables().toUni[byte]; }

unsigned char fromUnicode(char32_t cp)
{
    const auto& m = tables().fromUni;
    // The table comes first, so a character the code page holds is never reduced to a plain
    // letter.
    if (auto it = m.find(cp); it != m.end())
        return it->second;
    if (cp >= 0xC0 && cp < 0x100)
        return static_cast<unsigned char>(kLatin1Letters[cp - 0xC0]);
    if (cp >= 0x100 && cp < 0x180)
        return static_cast<unsigned char>(kLatinExtA[cp - 0x100]);
    return '?';
}

bool hasPlace(char32_t cp) { return tables().fromUni.count(cp) != 0; }

bool isDefined(unsigned char byte)
{
    const char32_t cp = toUnicode(byte);
    return cp < kPrivateBase || cp > kPrivateBase + 0xFF;
}

std::string toUtf8(std::string_view cp1253)
{
    std::string out;
    out.reserve(cp1253.size() * 2);
    for (unsigned char b : cp1253) {
        if (b < 0x80)
            out += static_cast<char>(b);
        else
            appendUtf8(out, toUnicode(b));
    }
    return out;
}

std::string fromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t cp = nextCodePoint(utf8, i);
        // A letter followed by a separate accent is stored as the letter alone, rather than with a
        // question mark after it.
        if (isCombiningMark(cp))
            continue;
        out += static_cast<char>(fromUnicode(cp));
    }
    return out;
}

namespace {

// Primary sort weight of one Windows-1253 byte: Latin letters folded to upper case,
// Greek letters folded to their unaccented capital.
unsigned char primaryWeight(unsigned char b)
{
    if (b >= 'a' && b <= 'z')
        return static_cast<unsigned char>(b - 'a' + 'A');
    // These cases must come before the range below: ς (0xF2) would otherwise become 0xD2 instead
    // of the 0xD3 of Σ.
    switch (b) {
    case 0xA2: case 0xDC: return 0xC1;                         // Ά ά -> Α
    case 0xB8: case 0xDD: return 0xC5;                         // Έ έ -> Ε
    case 0xB9: case 0xDE: return 0xC7;                         // Ή ή -> Η
    case 0xBA: case 0xDF: case 0xC0: case 0xDA: case 0xFA: return 0xC9; // Ί ί ΐ Ϊ ϊ -> Ι
    case 0xBC: case 0xFC: return 0xCF;                         // Ό ό -> Ο
    case 0xBE: case 0xFD: case 0xE0: case 0xDB: case 0xFB: return 0xD5; // Ύ ύ ΰ Ϋ ϋ -> Υ
    case 0xBF: case 0xFE: return 0xD9;                         // Ώ ώ -> Ω
    case 0xF2: return 0xD3;                                    // ς -> Σ
    default: break;
    }
    // Small Greek letters lie 0x20 above their capitals, so α (0xE1) becomes 0xC1.
    if (b >= 0xE1 && b <= 0xF9)
        return static_cast<unsigned char>(b - 0x20);
    return b;
}

} // namespace

std::string sortKey(std::string_view cp1253)
{
    std::string key;
    key.reserve(cp1253.size() * 2 + 1);
    for (unsigned char b : cp1253)
        key += static_cast<char>(primaryWeight(b));
    // The zero sorts below other bytes, so a name comes before a longer one that starts with it.
    // The original bytes after it settle ties: "AB" and "ab" share the weights AB, and "AB" comes
    // first because 0x41 is below 0x61.
    key += '\0';
    key.append(cp1253);
    return key;
}

} // namespace melodrion::codepage
