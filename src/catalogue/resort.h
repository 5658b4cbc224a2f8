#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace melodrion {

enum class SortBy { Composer, Identity };

enum class ResortStage { Reading, Sorting, Writing };
// Told now and then how far a re-sort has come: the bytes read, then sorted (once, when the order is
// made), then written, out of the file's length.
using ResortProgress = std::function<void(ResortStage, std::uint64_t done, std::uint64_t total)>;

// Rewrites a record file with its entries ordered by the sort key of one field (leading and trailing
// blanks aside), entries with equal keys keeping their order. Every 455-byte entry stays as it was;
// bytes past the last whole entry stay at the end. The new file is written beside the old one and
// renamed over it, so a failure leaves the old file whole. The whole file is held in memory while
// it is sorted, with 40 bytes an entry besides.
void resortRecordFile(const std::filesystem::path& file, SortBy by, const ResortProgress& progress = {});

} // namespace melodrion
