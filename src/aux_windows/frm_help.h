#pragma once

#include "framework/form.h"

namespace melodrion {

// The shortcut-keys window: the main keyboard shortcuts in two fixed columns.
class FrmHelp : public Form {
public:
    explicit FrmHelp(Application& app);

protected:
    bool keyDown(const KeyChord& chord) override; // Esc closes it
};

// The dedication window: a page in memory of the person the program is dedicated to. It has
// no code of its own; its close box closes it.
class AlbumConv : public Form {
public:
    explicit AlbumConv(Application& app);

protected:
    bool keyDown(const KeyChord& chord) override; // Esc closes it
};

} // namespace melodrion
