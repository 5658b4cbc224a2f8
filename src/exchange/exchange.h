#pragma once

#include "storage/catalog_record.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace melodrion::exchange {

// The text formats a catalogue is exchanged in with spreadsheets and other programs.
enum class Format { Csv, Tsv, Json, Jsonl }; // Jsonl: JSON Lines, one object a line

std::optional<Format> formatNamed(std::string_view name);
// The format a file name's extension suggests (.csv, .tsv, .tab, .json, .jsonl), if any.
std::optional<Format> formatOfName(std::string_view fileName);

// The names of the six fields in exchanged rows, in record order, and of the entry number.
constexpr std::array<std::string_view, FieldCount> kFieldNames{
    "identity", "composer", "title", "orchestra", "soloists", "cover"};
constexpr std::string_view kOpusName = "opus";

std::optional<Field> fieldNamed(std::string_view name);

// Work done so far, for a progress line shown by the front end while the work runs.
struct Progress {
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int64_t> total{0}; // 0: not known
};

} // namespace melodrion::exchange
