#pragma once

#include "exchange.h"
#include "sink.h"
#include "storage/record_file.h"

#include <cstdint>
#include <array>
#include <optional>
#include <string>

namespace melodrion::exchange {

struct ExportOptions {
    Format format = Format::Csv;
    // Code-page texts, by field, that select entries as the multi window's searches do (the same
    // matching): the text occurs in the field at its full stored width, case kept. Several given:
    // all must occur.
    std::array<std::optional<std::string>, FieldCount> filters;
    bool byteOrderMark = false; // a UTF-8 byte-order mark first, for spreadsheets that want one
};

// Writes one row per entry (the entries the record file's rounding counts, a partial last one
// included): its entry number and the six fields without the blanks and zero bytes at their end,
// as UTF-8. Delimited formats begin with a header row of the field names; JSON is one array of
// objects, one object a line; JSON Lines the same objects without the array. Returns the rows written. The sink is finished here.
std::int64_t exportCatalogue(const RecordFile& file, const ExportOptions& options, Sink& out,
                             Progress* progress = nullptr);

} // namespace melodrion::exchange
