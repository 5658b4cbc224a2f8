/*
 * Checks what selecting entries for printing draws on the page and when the pages are sent. The
 * helpers build the expected pages line by line from the same numbered entries that fill the
 * catalogue, and the tests compare them with the sheets and documents gathered from the
 * transcript. Selecting draws at once, eight entries fill a page, and the print button ends the
 * document.
 */
#include "printed_pages.h"

#include <string>
#include <vector>

using namespace melodrion::testing;

namespace {

const std::string Clock = "clock \"2026-03-05 14:07\"\n";
// The date is printed day first and without leading zeros, so day 05 of month 03 becomes 5/3,
// while the time keeps its zeros.
const std::string Header = print("Melodrion 5.0x64 My Music Collection: Printed on 5/3/2026, 14:07");
const std::string Font = "print-font \"courier\" 9";
const std::string PrintMessage =
    "message title=\"Melodrion 5.0x64\" icon=information buttons=OK default=1 text=\"Opus Number(s) you have "
    "selected by clicking\\r\\non <TO PRINT>, are now being printed.\" -> OK";

// Every field carries the entry's number, so a line taken from the wrong entry or field shows up
// as a difference.
Entry numbered(int i)
{
    std::string n = std::to_string(i);
    return {"CD 10" + n, "Composer " + n, "Title " + n, "Orchestra " + n, "Soloist " + n, "Cover " + n};
}

// The seven lines TO PRINT draws for entry n as the test catalogue holds it.
std::vector<std::string> block(int n)
{
    Entry e = numbered(n);
    // Fields are set to fixed widths. The identity's 45 columns and 44 blanks put "Opus # =" at
    // column 90, and the composer's 45 and 5 blanks put the title at column 51.
    return {print(Dashes),
            print(width(e.identity, 45) + std::string(89 - 45, ' ') + "Opus # =  " + std::to_string(n) + " "),
            print(width(e.composer, 45) + "     " + width(e.title, 60)),
            print(width(e.orchestra, 75)),
            print(width(e.soloists, 115)),
            print(width(e.cover, 115)),
            print(Dashes)};
}

// A page of TO PRINT: the font set for every entry, the header before the first.
std::vector<std::string> page(int first, int last, const std::string& header = Header)
{
    std::vector<std::string> lines;
    for (int n = first; n <= last; ++n) {
        lines.push_back(Font);
        // The four extra lines come after the font line of the first entry only. One entry thus
        // gives 1 + 4 + 7 = 12 lines, and eight give 68.
        if (n == first)
            for (const auto& h : {print(""), print(""), print(""), header})
                lines.push_back(h);
        for (const auto& l : block(n))
            lines.push_back(l);
    }
    return lines;
}

// Selects entries 1 to n with TO PRINT, stepping with NEXT.
std::string select(int n)
{
    std::string s;
    // Entry 1 is already shown at the start, so the first selection takes no step.
    for (int i = 1; i <= n; ++i)
        s += i == 1 ? "click cmdPrint\n" : "click cmdNext\nclick cmdPrint\n";
    return s;
}

class ToPrint : public ScenarioTest {
protected:
    // Twelve entries leave room for selections beyond the eight that fill a page.
    void SetUp() override
    {
        ScenarioTest::SetUp();
        std::vector<Entry> entries;
        for (int i = 1; i <= 12; ++i)
            entries.push_back(numbered(i));
        writeCatalog(entries);
    }
};

} // namespace

// Also checks the order around printing: the status text before the drawing, then the cleared
// status, the end of the document and the message.
TEST_F(ToPrint, OneEntryPrintsTheHeaderAndItsBlockAndPrintSendsIt)
{
    auto r = run(Clock + "click cmdPrint\nclick cmdEndPrint\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    int status = r.find("status frmIstoriki 2 \"Opus Number < 1 > will be printed. Click on 'PRINT' to print all "
                        "selected opus numbers\"");
    ASSERT_GE(status, 0);
    EXPECT_EQ(r.lines.at(status + 1), Font);
    Printout p = printout(r);
    ASSERT_EQ(p.sheets.size(), 1u);
    EXPECT_EQ(p.sheets[0], page(1, 1));
    EXPECT_EQ(p.documents, 1);
    int cleared = r.find("status frmIstoriki 2 \"\"");
    ASSERT_GE(cleared, 0);
    EXPECT_EQ(r.lines.at(cleared + 1), "print-end");
    EXPECT_EQ(r.lines.at(cleared + 2), PrintMessage);
}

// The clock is changed between the eighth and ninth selection, to show that a page's header takes
// the time at which that page begins.
TEST_F(ToPrint, EightEntriesFillAPageAndTheNinthBeginsTheNextWithItsOwnTime)
{
    auto r = run(Clock + select(8) + "clock \"2026-11-28 09:05\"\nclick cmdNext\nclick cmdPrint\nclick cmdEndPrint\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    Printout p = printout(r);
    ASSERT_EQ(p.sheets.size(), 2u);
    EXPECT_EQ(p.sheets[0], page(1, 8));
    EXPECT_EQ(p.sheets[1], page(9, 9, print("Melodrion 5.0x64 My Music Collection: Printed on 28/11/2026, 09:05")));
    EXPECT_EQ(p.documents, 1);
}

// Printing a full page must not add an empty sheet. Entry 8 is still shown afterwards, so it is
// the one selected next.
TEST_F(ToPrint, PrintRightAfterTheEighthGivesOneSheetAndTheNextSelectionANewDocument)
{
    auto r = run(Clock + select(8) + "click cmdEndPrint\nclick cmdPrint\nclick cmdEndPrint\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    Printout p = printout(r);
    ASSERT_EQ(p.sheets.size(), 2u);
    EXPECT_EQ(p.sheets[0], page(1, 8));
    EXPECT_EQ(p.sheets[1], page(8, 8)); // a header again: the counter restarted
    EXPECT_EQ(p.documents, 2);
}

// The second selection of the same entry adds its font line and block, but no second header.
TEST_F(ToPrint, PrintsTheStoredEntryNotTheTextTypedAndTwiceWhenSelectedTwice)
{
    auto r = run(Clock + "set txtOno \"Typed, not saved\"\nclick cmdPrint\nclick cmdPrint\nclick cmdEndPrint\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    Printout p = printout(r);
    ASSERT_EQ(p.sheets.size(), 1u);
    std::vector<std::string> expected = page(1, 1);
    expected.push_back(Font);
    for (const auto& l : block(1))
        expected.push_back(l);
    EXPECT_EQ(p.sheets[0], expected);
}

// The message is the same with nothing selected, so only the lack of sheets shows that nothing was
// printed.
TEST_F(ToPrint, PrintWithNothingSelectedShowsItsMessageAndPrintsNothing)
{
    auto r = run("click cmdEndPrint\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(PrintMessage));
    EXPECT_TRUE(printout(r).sheets.empty());
}

TEST_F(ToPrint, FieldsPrintAtTheirFullStoredWidthTrailingAndLeadingBlanksIncluded)
{
    writeCatalog({{"  LP 7", "Bach", "Mass", "", "", ""}});
    // The print button is not clicked here: the lines are already drawn when the entry is
    // selected.
    auto r = run(Clock + "click cmdPrint\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    Printout p = printout(r);
    ASSERT_EQ(p.sheets.size(), 1u);
    const auto& s = p.sheets[0];
    // Font, four header lines and seven block lines make 12, so index 6 is the identity, 7 the
    // composer and title, and 10 the empty cover.
    ASSERT_EQ(s.size(), 12u);
    EXPECT_EQ(s[6], print(width("  LP 7", 45) + std::string(44, ' ') + "Opus # =  1 "));
    EXPECT_EQ(s[7], print(width("Bach", 45) + "     " + width("Mass", 60)));
    EXPECT_EQ(s[7].find("Mass"), std::string("print \"").size() + 50); // column 51
    EXPECT_EQ(s[10], print(std::string(115, ' ')));
}
