/*
 * Builds one flat list of menu lines in which each menu's heading is followed by its own items.
 * Names and captions come from the calling window, the shortcuts from the tables here, and the two
 * are paired by position alone. Reordering the texts without the keys would therefore move
 * shortcuts to other searches.
 */
#include "search_menus.h"

namespace melodrion {

std::vector<MenuLine> searchMenuLines(const SearchMenuTexts& t, const std::vector<MenuLine>& findHead)
{
    using M = MenuLine;
    // The loops run over the text arrays and index these key tables unchecked. A search added to
    // one of the arrays in SearchMenuTexts needs a key in the matching table; the sizes now agree
    // at 7, 6, 5 and 4.
    static constexpr const char* FindKeys[] = {"F5", "F6", "F7", "F8", "F9", "F11", "Shift+F6"};
    static constexpr const char* SeekKeys[] = {"Ctrl+F6", "Ctrl+F7", "Ctrl+F8", "Ctrl+F9", "Ctrl+F11", "Ctrl+F12"};
    static constexpr const char* LookupKeys[] = {"Ctrl+Shift+F6", "Ctrl+Shift+F7", "Ctrl+Shift+F8", "Ctrl+Shift+F9",
                                                 "Ctrl+Shift+F11"};
    static constexpr const char* IdSearchKeys[] = {"Ctrl+Shift+F1", "Ctrl+Shift+F2", "Ctrl+Shift+F3", "Ctrl+Shift+F4"};

    std::vector<MenuLine> lines{M::menu(t.findMenu.name, t.findMenu.caption)};
    // The window's own lines go in straight after the heading, ahead of the shared finds; with the
    // default empty list the finds follow the heading directly.
    lines.insert(lines.end(), findHead.begin(), findHead.end());
    for (std::size_t i = 0; i < t.finds.size(); ++i) {
        if (i == 6)
            lines.push_back(M::separator()); // before Any Name
        lines.push_back(M::item(t.finds[i].name, t.finds[i].caption, FindKeys[i]));
    }
    lines.push_back(M::menu(t.seekMenu.name, t.seekMenu.caption));
    for (std::size_t i = 0; i < t.seeks.size(); ++i) {
        if (i == 3)
            lines.push_back(M::separator()); // the seeks with a name of a person after those with a title
        lines.push_back(M::item(t.seeks[i].name, t.seeks[i].caption, SeekKeys[i]));
    }
    lines.push_back(M::menu(t.lookupMenu.name, t.lookupMenu.caption));
    for (std::size_t i = 0; i < t.lookups.size(); ++i)
        lines.push_back(M::item(t.lookups[i].name, t.lookups[i].caption, LookupKeys[i]));
    lines.push_back(M::menu(t.idSearchMenu.name, t.idSearchMenu.caption));
    for (std::size_t i = 0; i < t.idSearches.size(); ++i)
        lines.push_back(M::item(t.idSearches[i].name, t.idSearches[i].caption, IdSearchKeys[i]));
    return lines;
}

} // namespace melodrion
