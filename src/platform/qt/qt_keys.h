#pragma once

#include "framework/keys.h"

#include <Qt>

#include <optional>

namespace melodrion {

// The chord of a Qt key press, or nullopt for keys the windows never route (modifiers alone,
// Home, Backspace, punctuation, ...).
std::optional<KeyChord> chordFromQt(int key, Qt::KeyboardModifiers modifiers);

} // namespace melodrion
