/*
 * Turns matched entries into rows of seven texts and writes the page to two result files, one long
 * and one short line a row. nextRow() must come before each fill(), which writes at PageRow, and
 * clear() must come after write() before the page is filled again.
 */
#include "result_page.h"

#include "framework/errors.h"
#include "framework/file_set.h"
#include "platform/number_text.h"

namespace melodrion {

std::string& ResultPage::cell(int row, int column)
{
    // Rows count from 1, so a fill() straight after clear(), with PageRow still 0, fails here too.
    if (row < 1 || row > Rows || column < 1 || column > Columns)
        throw Failure(Condition::SubscriptOutOfRange, "Subscript out of range");
    return PageBuffer[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void ResultPage::fill(const CatalogRecord& r, std::int32_t number)
{
    // A search lists thousands of entries: the cells are made in kept room.
    std::string& first = cell(PageRow, 1); // a ninth row fails here
    first.assign(r.field(Field::Identity)).append(35, ' ').append("Opus No =");
    appendNumberText(first, number);
    cell(PageRow, 2).assign(r.field(Field::Composer)).append("  ").append(r.field(Field::Title));
    cell(PageRow, 3).assign(r.field(Field::Orchestra));
    cell(PageRow, 4).assign(r.field(Field::Soloists));
    cell(PageRow, 5).assign(r.field(Field::Cover));
    cell(PageRow, 6).assign(r.field(Field::Composer));
    cell(PageRow, 7).assign(r.field(Field::Title));
}

void ResultPage::clear()
{
    for (auto& row : PageBuffer)
        for (auto& cellText : row)
            cellText.clear();
    PageRow = 0;
}

namespace {

void writeLongLine(OutputFile& out, const ResultPage::Row& row)
{
    static const std::string closing = "   " + std::string(80, '_') + "\r\n";
    // Indexes count from 0 here: 1 is column 2, and the closing 0 is the identity with its number.
    for (std::size_t c : {1, 2, 3, 4, 0})
        out.write(row[c]);
    out.write(closing);
}

void writeShortLine(OutputFile& out, const ResultPage::Row& row)
{
    out.write(trimBlanks(row[5]));
    for (std::size_t c : {6, 2, 3}) {
        out.write("   ");
        out.write(trimBlanks(row[c]));
    }
    out.write("\r\n");
}

} // namespace

// All eight rows are written, filled or not: an empty row still gives a long line holding just the
// rule, and a short line of nine blanks.
void ResultPage::write(OutputFile& longFile, OutputFile& shortFile)
{
    // Written straight from the page's cells into the files' buffers.
    for (PageRow = 1; PageRow <= Rows; ++PageRow)
        writeLongLine(longFile, PageBuffer[static_cast<std::size_t>(PageRow - 1)]);
    for (PageRow = 1; PageRow <= Rows; ++PageRow)
        writeShortLine(shortFile, PageBuffer[static_cast<std::size_t>(PageRow - 1)]);
}

} // namespace melodrion
