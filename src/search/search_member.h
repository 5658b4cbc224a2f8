#pragma once

#include "catalogue/match.h"
#include "storage/catalog_record.h"

#include <optional>
#include <string>
#include <vector>

namespace melodrion {

class Application;

// One input box of a search: its title and prompt, the words that stand before the typed text in
// the not-found message, and the fields its typed text is looked for in (any one suffices).
struct SearchInput {
    std::string title;
    const char* prompt;
    const char* notFoundPiece;
    std::vector<Field> fields = {}; // the menus' own (search_fields.h)
};

// A search as a menu offers it: a find or seek of the record window, or a search of the multi
// window. The members of each window's table differ only in these values; what only one window
// uses is marked so.
struct SearchMember {
    const char* menu;              // the menu item that runs it
    const char* button = nullptr;  // record window: a button that runs it too, or nullptr
    std::vector<SearchInput> inputs;
    const char* refusal = nullptr; // shown when a text was left empty; nullptr: the search just ends
    const char* notFoundEnd = "";  // record window: closes the not-found message
    const char* label = "";        // multi window: SearchLabel of the printed pages
    bool createsShortFile = false;       // multi window: the start also creates "SearchShort.doc" empty
    bool emptiesLabel = false;           // multi window: the start empties SearchLabel
    bool pageYesDisablesPrint = false;   // multi window: Yes at a page question disables "Print Shown"
    bool lastMatchYesKeepsPrint = false; // multi window: Yes at the last-page question after a match
                                         // at the last entry keeps it
};

// Shows every input box of the member, even after one was left empty, and only then judges the
// request: the typed texts with their fields, or nullopt when a text was left empty (after showing
// the member's refusal, when it has one).
std::optional<std::vector<Probe>> askSearchTexts(Application& app, const SearchMember& member);

} // namespace melodrion
