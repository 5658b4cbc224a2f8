#pragma once

#include "exchange.h"
#include "storage/record_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace melodrion::exchange {

// What the entries are counted by: the composer as shown; the label, the cover's text up to the
// first two blanks (where a pick from the labels list ends); the medium, the identity's first word
// ("CD", "LP").
enum class StatsBy { Composer, Label, Medium };

struct StatsGroup {
    std::string key; // code-page text; empty for entries without one
    std::int64_t entries = 0;
    std::int64_t media = 0; // the media (by the Media Counting rule) that hold an entry of the group
};

struct CatalogueStats {
    std::vector<StatsGroup> groups; // most entries first, then by name as the sort orders names
    std::int64_t entries = 0, media = 0;
};

// Walks the catalogue once; deleted and new empty entries are not counted.
CatalogueStats catalogueStats(const RecordFile& file, StatsBy by, Progress* progress = nullptr);

} // namespace melodrion::exchange
