#pragma once

#include <cstdint>
#include <string>

namespace melodrion {

// A number as the program writes it into captions, messages and printed lines:
// the sign position (a blank, or "-") followed by the decimal digits.
inline std::string numberText(std::int64_t n)
{
    return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n);
}

} // namespace melodrion
