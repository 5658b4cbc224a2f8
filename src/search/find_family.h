#pragma once

#include "match.h"
#include "storage/catalog_record.h"

#include <string>
#include <string_view>
#include <vector>

namespace melodrion {

class FrmIstoriki;

// One input box of a find or seek: its texts, the fields its typed text is looked for in (any one
// of them suffices), and the words that stand before the typed text in the not-found message.
struct FindInput {
    const char* prompt;
    const char* title;
    std::vector<Field> fields;
    const char* notFoundLabel;
};

// A find or seek of the record window. The seven finds and the fifteen seeks differ only in these
// values; an entry matches when every input's text occurs in one of that input's fields.
struct FindMember {
    const char* menu;   // the menu command
    const char* button; // the button that runs it too, or nullptr
    std::vector<FindInput> inputs;
    const char* refusal;     // shown when a text was left empty; nullptr: the find just ends
    const char* notFoundEnd; // closes the not-found message
};

// The seven finds (Identity, Composer, Title, Orchestra, Soloists, Cover, Any Name), then the
// fifteen seeks in menu order.
const std::vector<FindMember>& findFamily();

// The find run shared by every member: asks for the texts, steps from match to match from entry 1,
// shows each match with ShowCR and asks whether to print it (TO PRINT on Yes).
void runFind(FrmIstoriki& w, const FindMember& member);


} // namespace melodrion
