#pragma once

#include "search/search_member.h"

#include <vector>

namespace melodrion {

class FrmMulti;

// The multi window's searches: seven finds, six seeks, five identity lookups and four identity
// searches, in menu order. The 22 members differ only in their SearchMember.
const std::vector<SearchMember>& multiFamily();

// The multi search run shared by every member.
void runMultiSearch(FrmMulti& w, const SearchMember& member);

} // namespace melodrion
