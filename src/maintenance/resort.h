#pragma once

#include <filesystem>

namespace melodrion {

enum class SortBy { Composer, Identity };

// Rewrites a record file with its entries ordered by the sort key of one field (leading and trailing
// blanks aside), entries with equal keys keeping their order. Every 455-byte entry stays as it was;
// bytes past the last whole entry stay at the end. The new file is written beside the old one and
// renamed over it, so a failure leaves the old file whole.
void resortRecordFile(const std::filesystem::path& file, SortBy by);

} // namespace melodrion
