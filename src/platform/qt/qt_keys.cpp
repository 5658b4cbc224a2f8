#include "qt_keys.h"

namespace melodrion {

std::optional<KeyChord> chordFromQt(int key, Qt::KeyboardModifiers modifiers)
{
    KeyChord c;
    c.ctrl = modifiers.testFlag(Qt::ControlModifier);
    c.shift = modifiers.testFlag(Qt::ShiftModifier);
    c.alt = modifiers.testFlag(Qt::AltModifier);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        c.key = "F" + std::to_string(key - Qt::Key_F1 + 1);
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
