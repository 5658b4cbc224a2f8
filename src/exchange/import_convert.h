#pragma once

#include "storage/catalog_record.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace melodrion::exchange {

// How a reading in pieces ended: the input read whole, or to be read again in one go, which names
// any fault exactly, because it could not be read in pieces on their own (a fault, or a text laid
// out otherwise than the pieces assume). Nothing of a reading that ends ReadInOneGo is kept.
enum class InPieces { Read, ReadInOneGo };

// Where a value stands in the input, for the reports and faults that name it.
struct ValuePlace {
    std::string_view input; // the input's name
    std::int64_t row;       // from 1, the header not counted
    std::int64_t line;      // the line the row begins on; 0 where lines mean nothing (JSON)
    std::string_view column;
    const char* encoding = nullptr; // the input's, when it was not UTF-8 (see NotInTheEncoding)

    std::string text() const; // "in.csv: row 3 (line 4), column composer"
};

// Stores one UTF-8 value into its field: put into composed form (NFC, so that a letter and its
// accent given apart become the letter the code page has), converted as the desktop converts typed
// text, then cut to the field's width. Malformed UTF-8 (or a byte not in the input's encoding) and
// a NUL byte fail with ImportError. Returns how many reports it made (cuts and characters without
// a place), each told to `report`.
struct StoreCounts {
    int cuts = 0;
    int standIns = 0;

    StoreCounts& operator+=(const StoreCounts& other)
    {
        cuts += other.cuts;
        standIns += other.standIns;
        return *this;
    }
};

class CatalogueWriter;
struct ImportResult;
// Hands a piece of converted rows, in input order, to the catalogue and counts them in the result.
void takeRows(CatalogueWriter& out, ImportResult& result, const std::vector<char>& entries, std::size_t count,
              const StoreCounts& counts);
// "no column 'cover'" or "no columns 'title', 'cover'" (what: "column", "key").
std::string missingNames(const std::vector<std::string>& names, const char* what);

StoreCounts storeValue(CatalogRecord& record, Field field, std::string_view utf8, const ValuePlace& place,
                       const std::function<void(const std::string&)>& report);
// The same, each report handed as its place and what it says after the place.
StoreCounts storeValue(CatalogRecord& record, Field field, std::string_view utf8, const ValuePlace& place,
                       const std::function<void(const ValuePlace&, const std::string&)>& report);

} // namespace melodrion::exchange
