#pragma once

#include "exchange.h"
#include "storage/record_file.h"

#include <cstdint>
#include <functional>
#include <string>

namespace melodrion::exchange {

// What a look through a record file finds, read only and entry by entry.
struct CatalogueFacts {
    std::uint64_t bytes = 0;
    // Entries as the record file's rounding counts them (an empty file has none; the desktop still
    // shows one empty entry there).
    std::int64_t entries = 0;
    std::uint64_t wholeEntries = 0;
    // The bytes after the last whole entry; 228 or more are counted as a partial last entry.
    std::uint32_t tailBytes = 0;
    bool tailCounted() const { return tailBytes >= (RecordLength + 1) / 2; }

    std::int64_t deleted = 0;  // identity "~~~"
    std::int64_t newEmpty = 0; // identity "No", the other fields blank
    std::int64_t media = 0;    // by the media-counting rule
    std::int64_t undefinedBytes = 0; // inside the entries' fields
    std::int64_t zeroBytes = 0;      // inside the entries' fields, not counting what a partial entry lacks
};

// One byte inside an entry's field that a sound catalogue does not hold.
struct Finding {
    enum class Kind { ZeroByte, UndefinedByte };
    Kind kind;
    std::int64_t entry;
    Field field;
    std::size_t position; // 1-based, within the field
    unsigned char byte;
};

// Reads the whole file once, in blocks; memory does not grow with the catalogue. Every odd byte
// is handed to `finding` when given. `mediaFilter` (code-page text) counts only the media whose
// identity holds it, as the desktop's Media Counting does with a filter.
CatalogueFacts examineCatalogue(const RecordFile& file, const std::function<void(const Finding&)>& finding = {},
                                const std::string& mediaFilter = {}, Progress* progress = nullptr);

} // namespace melodrion::exchange
