#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace melodrion {

// A number as the program writes it into captions, messages and printed lines, appended to
// `out`: the sign position (a blank, or "-") followed by the decimal digits.
inline void appendNumberText(std::string& out, std::int64_t n)
{
    char buf[24];
    buf[0] = n < 0 ? '-' : ' ';
    std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    auto end = std::to_chars(buf + 1, buf + sizeof buf, magnitude).ptr;
    out.append(buf, static_cast<std::size_t>(end - buf));
}

inline std::string numberText(std::int64_t n)
{
    std::string text;
    appendNumberText(text, n);
    return text;
}

} // namespace melodrion
