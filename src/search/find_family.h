#pragma once

#include "catalogue/match.h"
#include "search_member.h"
#include "storage/catalog_record.h"

#include <string>
#include <string_view>
#include <vector>

namespace melodrion {

class FrmIstoriki;

// The seven finds (Identity, Composer, Title, Orchestra, Soloists, Cover, Any Name), then the
// fifteen seeks in menu order.
// The seven finds and the fifteen seeks differ only in their SearchMember; an entry matches when
// every input's text occurs in one of that input's fields.
const std::vector<SearchMember>& findFamily();

// The find run shared by every member: asks for the texts, steps from match to match from entry 1,
// shows each match with ShowCR and asks whether to print it (TO PRINT on Yes).
void runFind(FrmIstoriki& w, const SearchMember& member);


} // namespace melodrion
