#pragma once

#include "storage/catalog_record.h"

#include <vector>

namespace melodrion {

class FrmMulti;

// One input box of a multi search: its title after "Melodrion 5.0x64: ", its prompt, the fields its
// text is looked for in (any one suffices) and the words before the text in the not-found message.
struct MultiInput {
    const char* title;
    const char* prompt;
    std::vector<Field> fields;
    const char* notFoundPiece;
};

// A search of the multi window. The 22 members differ only in these values.
struct MultiMember {
    const char* menu;
    std::vector<MultiInput> inputs;
    const char* refusal; // shown when a text was left empty; nullptr: the search just ends
    const char* label;   // SearchLabel of the printed pages
    bool createsShortFile = false;     // the start also creates "SearchShort.doc" empty
    bool emptiesLabel = false;         // the start empties SearchLabel
    bool pageYesDisablesPrint = false; // Yes at a page question disables "Print Shown"
    bool lastMatchYesKeepsPrint = false; // Yes at the last-page question after a match at the last entry keeps it
};

// The seven finds, six seeks, five identity lookups and four identity searches, in menu order.
const std::vector<MultiMember>& multiFamily();

// The multi search run shared by every member.
void runMultiSearch(FrmMulti& w, const MultiMember& member);

} // namespace melodrion
