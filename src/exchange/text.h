#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace melodrion::exchange {

// A zero byte inside a field goes out as U+2400 SYMBOL FOR NULL, which no code-page character
// is, in every format, and comes back in as a zero byte: every record file survives its export.
constexpr char32_t ZeroByteSign = 0x2400;

// Appends the UTF-8 form of code-page text, byte by byte as the code page's own table gives it
// (undefined bytes as their private-use code points), without building a string per field.
void appendUtf8(std::string& out, std::string_view cp1253);

// The offset of the first byte that does not begin or continue a well-formed UTF-8 sequence
// (overlong forms, surrogates and code points past U+10FFFF included), or nothing for sound text.
std::optional<std::size_t> firstMalformedByte(std::string_view utf8);

// The text as a message or a table line may show it: a byte that is not well-formed UTF-8 as
// \xff, control characters as \n, \r, \t or \x01, a backslash as it stands.
std::string printable(std::string_view text);

// Decodes the code point at i of well-formed UTF-8 and moves i past it.
char32_t decodeAt(std::string_view utf8, std::size_t& i);

// Appends the decimal digits of n (a minus sign first when it is below zero).
void appendDecimal(std::string& out, std::int64_t n);

// The text without the blanks and tabs around it.
std::string_view trimmedOfBlanksAndTabs(std::string_view s);

// The length of a field's text once the blanks and zero bytes at its end are left out.
inline std::size_t trimmedLength(const char* field, std::size_t width)
{
    while (width > 0 && (field[width - 1] == ' ' || field[width - 1] == '\0'))
        --width;
    return width;
}

} // namespace melodrion::exchange
