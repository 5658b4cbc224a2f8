#pragma once

#include "storage/catalog_record.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace melodrion {

class OutputFile;

// The page of a multi search's results: the entries listed since the page began, eight at most, each
// as the seven texts a printed page and the result files are made of, with the page's row counter,
// the pages printed in this search and the label those pages carry.
class ResultPage {
public:
    static constexpr int Rows = 8;
    static constexpr int Columns = 7;
    using Row = std::array<std::string, Columns>;

    // Cell of the page, rows and columns counted from 1; any other row fails with SubscriptOutOfRange.
    std::string& cell(int row, int column);
    // The next row made from an entry: its identity with its number, composer and title, orchestra,
    // soloists, cover, and the composer and the title alone. A ninth row fails with SubscriptOutOfRange.
    void fill(const CatalogRecord& entry, std::int32_t number);
    // A search begins: no page printed in it yet, and (when given) the label its pages will carry.
    void beginSearch() { PageCounter = 0; }
    void beginSearch(std::string label)
    {
        PageCounter = 0;
        SearchLabel = std::move(label);
    }
    // The label the pages printed from now on carry.
    void label(const std::string& text) { SearchLabel = text; }
    // The row an entry listed next takes (fill makes it).
    void nextRow() { ++PageRow; }
    // A page printed in the search; its number in the search.
    std::int32_t printed() { return ++PageCounter; }
    // Empties every cell; the row counter goes back to 0.
    void clear();
    // Records the page: its rows as long lines (columns 2 to 5, then 1, then a rule) and as short
    // lines (composer, title, orchestra, soloists, trimmed, three blanks apart). Leaves the row
    // counter at 9, as its row loop ends.
    void write(OutputFile& longFile, OutputFile& shortFile);

    // Rows filled.
    int PageRow = 0;
    // Pages printed in the current search. Kept 32-bit: a search may print more pages than 32767.
    std::int32_t PageCounter = 0;
    std::string SearchLabel;
    std::array<Row, Rows> PageBuffer;
};

} // namespace melodrion
