#pragma once

#include "exchange.h"
#include "stats_groups.h"
#include "storage/record_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace melodrion::exchange {

// What the entries are counted by: the composer as shown; the label, the cover's text up to the
// first two blanks (where a pick from the labels list ends); the medium, the identity's first word
// ("CD", "LP").
enum class StatsBy { Composer, Label, Medium };

struct CatalogueStats {
    StatsGroups groups; // most entries first, then by name as the sort orders names
    std::int64_t entries = 0, media = 0;
};

// Walks the catalogue once; deleted and new empty entries are not counted.
CatalogueStats catalogueStats(const RecordFile& file, StatsBy by, Progress* progress = nullptr);

} // namespace melodrion::exchange
