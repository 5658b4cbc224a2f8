/*
 * Turns key chords into text and back. The parser strips modifiers from the front one at a time,
 * and what is left must be a known key. Names match by exact case, except that a single small
 * letter is raised to a capital.
 */
#include "keys.h"

#include <array>
#include <string_view>

namespace melodrion {

std::string KeyChord::text() const
{
    std::string t;
    if (ctrl)
        t += "Ctrl+";
    if (shift)
        t += "Shift+";
    if (alt)
        t += "Alt+";
    return t + key;
}

namespace {

bool knownKey(const std::string& k)
{
    static constexpr std::array<std::string_view, 11> named{"Del", "Right", "Left", "Up", "Down", "PageUp",
                                                            "PageDown", "Enter", "Esc", "Tab", "Space"};
    for (auto n : named)
        if (k == n)
            return true;
    if (k.size() == 1)
        return (k[0] >= 'A' && k[0] <= 'Z') || (k[0] >= '0' && k[0] <= '9');
    if (k.size() >= 2 && k.size() <= 3 && k[0] == 'F') {
        // The number is built digit by digit, so "F12" gives 1, then 1 * 10 + 2 = 12; "F0" and
        // "F13" fall outside the range.
        int n = 0;
        for (size_t i = 1; i < k.size(); ++i) {
            if (k[i] < '0' || k[i] > '9')
                return false;
            n = n * 10 + (k[i] - '0');
        }
        return n >= 1 && n <= 12;
    }
    return false;
}

} // namespace

std::optional<KeyChord> parseKeyChord(const std::string& text)
{
    KeyChord c;
    std::string rest = text;
    for (;;) {
        auto plus = rest.find('+');
        // A plus sign at the very end is no separator: "Ctrl+" leaves the loop whole and is then
        // refused as an unknown key.
        if (plus == std::string::npos || plus + 1 == rest.size())
            break;
        std::string mod = rest.substr(0, plus);
        if (mod == "Ctrl")
            c.ctrl = true;
        else if (mod == "Shift")
            c.shift = true;
        else if (mod == "Alt")
            c.alt = true;
        else
            return std::nullopt;
        rest = rest.substr(plus + 1);
    }
    if (rest.size() == 1 && rest[0] >= 'a' && rest[0] <= 'z')
        rest[0] = static_cast<char>(rest[0] - 'a' + 'A');
    if (!knownKey(rest))
        return std::nullopt;
    c.key = rest;
    return c;
}

} // namespace melodrion
