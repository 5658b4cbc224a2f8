#pragma once

#include "storage/catalog_record.h"

#include <vector>

namespace melodrion {

// The searches both windows offer, in the order of their menus (the finds, the seeks, ID+Lookup,
// ID+Search), and the fields each of a search's texts is looked for in (any one suffices), declared
// once for both families of searches.
const std::vector<std::vector<std::vector<Field>>>& searchFields();

struct SearchMember;
// Gives each member of a family, in the menus' order, its texts' fields.
void takeSearchFields(std::vector<SearchMember>& family);

} // namespace melodrion
