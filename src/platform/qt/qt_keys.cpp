#include "qt_keys.h"

namespace melodrion {

namespace {

// With the Greek keyboard layout active, a letter key arrives as its Greek capital. Shortcuts
// and access letters are the Latin letters on the same keys, as the Greek layout places them.
int latinKeyOf(int key)
{
    struct Pair {
        char32_t greek;
        char latin;
    };
    static constexpr Pair layout[] = {
        {U'\u0391', 'A'}, {U'\u0392', 'B'}, {U'\u03A8', 'C'}, {U'\u0394', 'D'}, {U'\u0395', 'E'}, {U'\u03A6', 'F'},
        {U'\u0393', 'G'}, {U'\u0397', 'H'}, {U'\u0399', 'I'}, {U'\u039E', 'J'}, {U'\u039A', 'K'}, {U'\u039B', 'L'},
        {U'\u039C', 'M'}, {U'\u039D', 'N'}, {U'\u039F', 'O'}, {U'\u03A0', 'P'}, {U'\u03A1', 'R'}, {U'\u03A3', 'S'},
        {U'\u03A4', 'T'}, {U'\u0398', 'U'}, {U'\u03A9', 'V'}, {U'\u03C2', 'W'}, {U'\u03A7', 'X'}, {U'\u03A5', 'Y'},
        {U'\u0396', 'Z'},
    };
    for (const auto& p : layout)
        if (static_cast<int>(p.greek) == key)
            return Qt::Key_A + (p.latin - 'A');
    return key;
}

} // namespace

std::optional<KeyChord> chordFromQt(int key, Qt::KeyboardModifiers modifiers)
{
    KeyChord c;
    c.ctrl = modifiers.testFlag(Qt::ControlModifier);
    c.shift = modifiers.testFlag(Qt::ShiftModifier);
    c.alt = modifiers.testFlag(Qt::AltModifier);
    key = latinKeyOf(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        // Appended rather than "F" + number: GCC 12 warns falsely of an overlapping copy there.
        c.key = "F";
        c.key += std::to_string(key - Qt::Key_F1 + 1);
    } else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        c.key = std::string(1, static_cast<char>('A' + (key - Qt::Key_A)));
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        c.key = std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
    } else {
        switch (key) {
        case Qt::Key_Delete: c.key = "Del"; break;
        case Qt::Key_Right: c.key = "Right"; break;
        case Qt::Key_Left: c.key = "Left"; break;
        case Qt::Key_Up: c.key = "Up"; break;
        case Qt::Key_Down: c.key = "Down"; break;
        case Qt::Key_PageUp: c.key = "PageUp"; break;
        case Qt::Key_PageDown: c.key = "PageDown"; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: c.key = "Enter"; break;
        case Qt::Key_Escape: c.key = "Esc"; break;
        case Qt::Key_Tab: c.key = "Tab"; break;
        // Shift+Tab arrives as its own key.
        case Qt::Key_Backtab: c.key = "Tab"; c.shift = true; break;
        case Qt::Key_Space: c.key = "Space"; break;
        default: return std::nullopt;
        }
    }
    return c;
}

} // namespace melodrion
