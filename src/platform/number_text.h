#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace melodrion {

// A number as the program writes it into captions, messages and printed lines, appended to
// `out`: the sign position (a blank, or "-") followed by the decimal digits.
// The same written at `to`, which has room for NumberTextMax bytes; returns the end.
constexpr std::size_t NumberTextMax = 21;
inline char* putNumberText(char* to, std::int64_t n)
{
    to[0] = n < 0 ? '-' : ' ';
    std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return std::to_chars(to + 1, to + NumberTextMax, magnitude).ptr;
}

inline void appendNumberText(std::string& out, std::int64_t n)
{
    char buf[NumberTextMax];
    out.append(buf, static_cast<std::size_t>(putNumberText(buf, n) - buf));
}

inline std::string numberText(std::int64_t n)
{
    std::string text;
    appendNumberText(text, n);
    return text;
}

} // namespace melodrion
