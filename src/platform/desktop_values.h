#pragma once

#include <cstdint>

namespace melodrion {

// The plain values that cross the platform interface in both directions: a colour, and what a
// message box shows and answers.

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Question, Error };
enum class MsgResult { OK, Cancel, Yes, No };

} // namespace melodrion
