#pragma once

#include "exchange.h"
#include "input_text.h"

#include "framework/errors.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace melodrion::exchange {

// A fault in what was to be imported (bad UTF-8, a missing column, a row of the wrong length, a
// syntax fault); the catalogue is left as it was.
class ImportError : public Failure {
public:
    explicit ImportError(const std::string& what) : Failure(Condition::General, what) {}
};
// A fault in how the import was asked for (an unknown field name in a column map) is a UsageError.

// Which columns of the input (or keys of its objects) each field is read from.
struct ColumnMap {
    // The values of several columns are joined with a blank between them (empty ones left out).
    std::array<std::vector<std::string>, FieldCount> names;
    // A required column that the input lacks is a fault; one not required is left empty.
    std::array<bool, FieldCount> required{};
    // Put before a value that is not empty ("discogs:" before a release number).
    std::array<std::string, FieldCount> prefix;

    // The columns of a field as the reports name them: "Label+Catalog#".
    std::string title(std::size_t field) const;
};

// Every field from the column of its own name, all six required.
ColumnMap ownColumns();
// "identity=Label+Catalog#,composer=Artist,...": the fields named there from those columns
// (required), several joined by "+"; the others from a column of their own name where the input
// has one, else empty. Given `base`, the fields not named keep what it says instead.
ColumnMap mappedColumns(std::string_view mapping);
ColumnMap mappedColumns(std::string_view mapping, const ColumnMap& base);
// The column maps of the exports other collection programs write: "discogs" (a Discogs collection
// export) and "tellico" (Tellico's CSV export of a music collection).
std::optional<ColumnMap> presetColumns(std::string_view program);

struct ImportOptions {
    Format format = Format::Csv;
    ColumnMap columns = ownColumns();
    std::optional<char> delimiter; // CSV: nothing to take it from a "sep=" line or the header row
    bool tsvEscapes = false; // TSV: \t, \n, \r and \\ read as what they stand for (as the export writes them)
    bool replace = false;    // the imported entries replace all entries instead of following them
    bool dryRun = false;     // everything is read, converted and reported; nothing is written
    bool strict = false;     // any loss (a cut, a stand-in, an empty row passed over) fails the import
    bool allowEmpty = false; // a replacement may leave the catalogue without entries
    // Rows equal to an entry the catalogue holds (in the fields of `key`; all six when empty) are
    // left out.
    bool skipDuplicates = false;
    std::vector<Field> key;
};

struct ImportResult {
    std::int64_t rows = 0;          // entries read from the input
    std::int64_t entriesBefore = 0; // in the catalogue, by the record file's rounding
    std::int64_t entriesAfter = 0;
    std::int64_t cuts = 0;          // values cut to their field's width
    std::int64_t standIns = 0;      // characters the code page has no place for
    std::uint32_t droppedTail = 0;  // bytes after the last whole entry that were too few to count
    std::int64_t emptyRows = 0;     // empty lines passed over between rows
    std::int64_t lineEnds = 0;      // carriage returns at the text's end read as a line end, not kept
    std::int64_t duplicates = 0;    // rows left out as equal to an entry already there
    bool written = false;

    std::int64_t losses() const { return cuts + standIns + emptyRows + lineEnds; }
};

// "1 value cut; 2 characters not in the code page; 1 empty row passed over", or nothing.
std::string lossSummary(const ImportResult& result);

// Reads every row, converts its texts to the code page as the desktop converts typed text, cuts
// them to their fields' widths and writes the catalogue beside itself, renaming it into place only
// when everything was read and written: any fault leaves the catalogue as it was. Every cut and
// every character without a place in the code page is told to `report`, one line each, naming the
// row and the column. A catalogue that changed while the import ran is not replaced. An input
// without any row (or header row) fails; so does a replacement that would leave no entry, unless
// the options allow it, and with `strict` any loss.
ImportResult importCatalogue(const InputText& in, const std::filesystem::path& catalogue, const ImportOptions& options,
                             const std::function<void(const std::string&)>& report, Progress* progress = nullptr);

} // namespace melodrion::exchange
