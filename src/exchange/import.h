#pragma once

#include "exchange.h"
#include "input_text.h"

#include "framework/errors.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace melodrion::exchange {

// A fault in what was to be imported (bad UTF-8, a missing column, a row of the wrong length, a
// syntax fault); the catalogue is left as it was.
class ImportError : public Failure {
public:
    explicit ImportError(const std::string& what) : Failure(Condition::General, what) {}
};
// A fault in how the import was asked for (an unknown field name in a column map) is a UsageError.

// Which column of the input (or key of its objects) each field is read from.
struct ColumnMap {
    std::array<std::string, FieldCount> names;
    // A required column that the input lacks is a fault; one not required is left empty.
    std::array<bool, FieldCount> required{};
};

// Every field from the column of its own name, all six required.
ColumnMap ownColumns();
// "identity=Catalog#,composer=Artist,...": the fields named there from those columns (required);
// the others from a column of their own name where the input has one, else empty.
ColumnMap mappedColumns(std::string_view mapping);

struct ImportOptions {
    Format format = Format::Csv;
    ColumnMap columns = ownColumns();
    bool replace = false; // the imported entries replace all entries instead of following them
    bool dryRun = false;  // everything is read, converted and reported; nothing is written
};

struct ImportResult {
    std::int64_t rows = 0;          // entries read from the input
    std::int64_t entriesBefore = 0; // in the catalogue, by the record file's rounding
    std::int64_t entriesAfter = 0;
    std::int64_t cuts = 0;          // values cut to their field's width
    std::int64_t standIns = 0;      // characters the code page has no place for
    std::uint32_t droppedTail = 0;  // bytes after the last whole entry that were too few to count
    bool written = false;
};

// Reads every row, converts its texts to the code page as the desktop converts typed text, cuts
// them to their fields' widths and writes the catalogue beside itself, renaming it into place only
// when everything was read and written: any fault leaves the catalogue as it was. Every cut and
// every character without a place in the code page is told to `report`, one line each, naming the
// row and the column. A catalogue that changed while the import ran is not replaced.
ImportResult importCatalogue(const InputText& in, const std::filesystem::path& catalogue, const ImportOptions& options,
                             const std::function<void(const std::string&)>& report, Progress* progress = nullptr);

} // namespace melodrion::exchange
