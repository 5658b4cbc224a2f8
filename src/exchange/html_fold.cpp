/*
 * Reduces text to a plain form for comparing, one code point at a time: decompose, drop the marks,
 * lower the case. Code-page bytes go through a table of 256 ready results, UTF-8 text through the
 * same folding directly, so that both sides of a search agree. A change to the folding therefore
 * reaches both.
 */
#include "html_fold.h"

#include "framework/codepage.h"
#include "text.h"

#include <array>
#include <utf8proc.h>

namespace melodrion::exchange {

namespace {

bool isMark(utf8proc_int32_t cp)
{
    const auto c = utf8proc_category(cp);
    return c == UTF8PROC_CATEGORY_MN || c == UTF8PROC_CATEGORY_MC || c == UTF8PROC_CATEGORY_ME;
}

bool isWordChar(utf8proc_int32_t cp)
{
    // All number categories count, so a superscript two is part of a word too.
    switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT: case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
        return true;
    default:
        return false;
    }
}

void appendCodePoint(std::string& out, utf8proc_int32_t cp)
{
    utf8proc_uint8_t bytes[4];
    const auto n = utf8proc_encode_char(cp, bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

// One code point folded: its canonical decomposition without marks, each part in lower case.
// Returns whether every part left is a letter or a digit.
bool foldCodePoint(utf8proc_int32_t cp, std::string& out)
{
    utf8proc_int32_t parts[8];
    int last = 0;
    // A negative result is an error and one above 8 did not fit; the loop then runs zero times and
    // nothing is appended. As an example, U+0390 gives iota and two marks, of which iota stays.
    const auto n = utf8proc_decompose_char(cp, parts, 8, UTF8PROC_DECOMPOSE, &last);
    bool word = true, any = false;
    for (utf8proc_ssize_t i = 0; i < (n > 0 && n <= 8 ? n : 0); ++i) {
        if (isMark(parts[i]))
            continue;
        utf8proc_int32_t lower = utf8proc_tolower(parts[i]);
        // Lowering a capital sigma gives U+03C3, but a final sigma stays as it is, so it is mapped
        // here.
        if (lower == 0x03C2) // ς
            lower = 0x03C3;
        appendCodePoint(out, lower);
        any = true;
        word = word && isWordChar(lower);
    }
    return any && word;
}

} // namespace

const FoldedByte& foldedByte(unsigned char b)
{
    // Built on the first call; C++ makes other threads wait for that, and afterwards the table is
    // only read. The returned reference stays valid while the program runs.
    static const std::array<FoldedByte, 256> table = [] {
        std::array<FoldedByte, 256> t;
        for (int i = 0; i < 256; ++i) {
            FoldedByte f;
            f.inWord = foldCodePoint(static_cast<utf8proc_int32_t>(codepage::toUnicode(static_cast<unsigned char>(i))),
                                     f.text);
            t[static_cast<std::size_t>(i)] = std::move(f);
        }
        return t;
    }();
    return table[b];
}

std::string foldUtf8(std::string_view utf8)
{
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // decodeAt moves i on past the code point it reads.
        const char32_t cp = decodeAt(utf8, i);
        // The word flag is ignored, so blanks and punctuation stay: "Dvořák, A." becomes "dvorak,
        // a.".
        foldCodePoint(static_cast<utf8proc_int32_t>(cp), out);
    }
    return out;
}

} // namespace melodrion::exchange
