#pragma once

#include "framework/form.h"

#include <array>
#include <vector>

namespace melodrion {

// The Find, Seek, ID+Lookup and ID+Search menus, which the record window and the multi window both
// have: the same searches in the same order, with the same shortcuts and separators, declared once
// here. Each window gives its own names and captions, as its window definition spells them.
struct MenuText {
    const char* name;
    const char* caption;
};

struct SearchMenuTexts {
    MenuText findMenu;
    std::array<MenuText, 7> finds; // Identity, Composer, Title, Orchestra, Soloists, Cover, Any Name
    MenuText seekMenu;
    std::array<MenuText, 6> seeks; // Composer and Title ... Composer and Soloists
    MenuText lookupMenu;
    std::array<MenuText, 5> lookups; // Composer, Title, Orchestra, Soloists, Cover, each with Identity
    MenuText idSearchMenu;
    std::array<MenuText, 4> idSearches; // Composer with Title, Orchestra, Soloist, Cover, and Identity
};

// The four menus' lines for a window; `findHead` are the window's own lines that open its Find menu.
std::vector<MenuLine> searchMenuLines(const SearchMenuTexts& texts, const std::vector<MenuLine>& findHead = {});

} // namespace melodrion
