#pragma once

#include <optional>
#include <string>

namespace melodrion {

// One key press: a key name (F1-F12, Del, Right, Left, Up, Down, PageUp, PageDown, Enter, Esc,
// Tab, A-Z, 0-9) with its modifiers.
struct KeyChord {
    std::string key;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;

    // "Ctrl+Shift+F6": modifiers in the order Ctrl, Shift, Alt.
    std::string text() const;
    bool operator==(const KeyChord&) const = default;
};

// Parses "Ctrl+Shift+F6", "Alt+X", "Shift+Del"; nullopt for an unknown key.
std::optional<KeyChord> parseKeyChord(const std::string& text);

} // namespace melodrion
