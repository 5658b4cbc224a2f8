/*
 * Scripted runs of the window that searches many entries at once are checked against what the
 * program leaves behind. A test puts a catalog, or raw blanks, in the record file, runs a script
 * of clicks, keys and typed text, and asserts a zero status before anything else. It then compares
 * transcript lines, the sheets that printout draws from the run, or the result files on disk.
 * Typed text and answers stand in the script ahead of the key that starts the search. The small
 * builders at the top spell out expected lines so that tests can demand exact equality.
 */
#include "printed_pages.h"

#include <string>
#include <vector>

using namespace melodrion::testing;

namespace {

const std::string Dir = "drive_c/Program Files/Melodrion400/";
const std::string Head = "Melodrion 5.0x64 - My Music Collection";

// Callers compare the whole line, so the double blanks count: multiCaption(2, 3) ends in "Opus No:
// 2  of  3" before the closing quote.
std::string multiCaption(int n, int count)
{
    return "caption frmMulti \"" + Head + " - Opus No:  " + std::to_string(n) + "  of  " + std::to_string(count) + "\"";
}

// Borrows the quoting of print: substr(5) cuts the word "print" and keeps the blank and the quoted
// text behind it. This holds only while print's result begins with exactly those five letters.
std::string draw(const std::string& text)
{
    std::string l = print(text);
    return "draw frmMulti" + l.substr(5);
}

// Numbers run from 1 as opus numbers do, so entries[2] is "Symphony 3". With one composer
// throughout, a search for Brahms matches all n entries, which lets a test choose the size of its
// result.
std::vector<Entry> brahmsCatalog(int n)
{
    std::vector<Entry> entries;
    for (int i = 1; i <= n; ++i)
        entries.push_back({"CD " + std::to_string(i), "Brahms", "Symphony " + std::to_string(i), "BPO", "Solo",
                           "DG " + std::to_string(i)});
    return entries;
}

// Splits at CR LF and marks a last piece that lacks it: "a\r\nb" gives "a" and "(unended) b". A
// missing line end therefore fails a comparison instead of passing unnoticed. Empty input gives no
// lines.
std::vector<std::string> fileLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(bytes.substr(from, at - from));
    if (from != bytes.size())
        lines.push_back("(unended) " + bytes.substr(from));
    return lines;
}

class MultiWindow : public ScenarioTest {};

} // namespace

TEST_F(MultiWindow, LoadingUnloadsTheRecordWindowAndStartsIdle)
{
    writeCatalog(brahmsCatalog(3));
    auto r = run("click cmdMulti\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    int load = r.find("load frmMulti");
    ASSERT_GE(load, 0) << r.transcript;
    // find returns a line index, so load + 1 is the very next line: the record window must go at
    // once, not merely at some later point.
    EXPECT_EQ(r.lines[load + 1], "unload frmIstoriki");
    EXPECT_GT(r.find("show frmMulti", load), load);
    EXPECT_TRUE(r.has("state frmMulti caption=\"" + Head + "\" width=12315 height=8220"));
    EXPECT_TRUE(r.has("menu frmMulti.mnuPrint caption=\"&Print Shown\" enabled=0"));
    EXPECT_TRUE(r.has("menu frmMulti.mnuExport caption=\"&Save Shown\" enabled=0"));
    EXPECT_TRUE(r.has("menu frmMulti.mnuExit caption=\"E&xit        Alt+X\" enabled=1"));
    EXPECT_TRUE(r.has("panel frmMulti 1 \"CAPS\""));
    // Nothing may be listed before a search has run, which agrees with the print and save menus
    // being disabled above.
    EXPECT_TRUE(r.starting("draw frmMulti").empty());
}

struct CountCase {
    const char* name;
    size_t bytes;
    int count;
};

class MultiCount : public ScenarioTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(MultiCount, FollowsTheRecordFilesLengthRoundedToTheNearestEntry)
{
    // Blanks will do because only the file's length decides the count. "zzz" matches none of them,
    // so the walk reaches the end and its last caption carries the count on both sides of "of".
    writeFile("Melodrion.dat", std::string(GetParam().bytes, ' '));
    auto r = run("click cmdMulti\ntype \"zzz\"\nkey F5\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    const std::string c = std::to_string(GetParam().count);
    EXPECT_TRUE(r.has("caption frmMulti \"" + Head + " - Searching Opus #:  " + c + "  of  " + c + "\""))
        << r.transcript;
    EXPECT_TRUE(r.has("message title=\"Melodrion 5.0x64\" icon=information buttons=OK default=1 text=\"Identity zzz "
                      "was Not Found\" -> OK"));
}

// A walk passes the entries a look-ahead has ruled out far faster than a screen can show them: the
// caption follows once in 4,096 of them, and shows the whole count at the end.
class MultiCaption : public ScenarioTest {};

TEST_F(MultiCaption, FollowsALongWalkOnceInThousandsOfEntries)
{
    // At 455 bytes an entry this makes 10000 entries, which hold two whole steps of 4,096. A third
    // would fall at 12288, past the end, so the last caption expected is the one for entry 10000.
    writeFile("Melodrion.dat", std::string(10000 * 455, ' '));
    auto r = run("click cmdMulti\ntype \"zzz\"\nkey F5\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    const auto searching = [](int n) {
        return "caption frmMulti \"" + Head + " - Searching Opus #:  " + std::to_string(n) + "  of  10000\"";
    };
    // Comparing the full list of matching lines also fails on a caption too many, which a has
    // check would let through.
    EXPECT_EQ(r.starting("caption frmMulti \"" + Head + " - Searching"),
              (std::vector<std::string>{searching(4096), searching(8192), searching(10000)}));
}

// 1137 / 455 is just under 2.5 and gives 2, while 1138 / 455 is just over it and gives 3, so these
// two sizes pin the turning point. Lengths 0 and 227 would round to 0, but the count never drops
// below 1.
const CountCase Counts[] = {
    {"Empty", 0, 1}, {"JustUnderHalf", 227, 1}, {"TwoAndABit", 1137, 2}, {"NearlyThree", 1138, 3}, {"Five", 2275, 5}};
INSTANTIATE_TEST_SUITE_P(Lengths, MultiCount, ::testing::ValuesIn(Counts),
                         [](const auto& i) { return std::string(i.param.name); });

struct ExitCase {
    const char* chord;
    bool ends;
};

class MultiExit : public ScenarioTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(MultiExit, OnlyAltXEndsTheProgramEvenWithAPageShown)
{
    writeCatalog(brahmsCatalog(3));
    auto r = run(std::string("click cmdMulti\ntype \"Brahms\"\npress Cancel\nkey F6\nkey ") + GetParam().chord + "\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    // One flag governs both lines: Shift or Ctrl added to Alt+X, or a bare X, must neither end the
    // program nor unload the window.
    EXPECT_EQ(r.has("end"), GetParam().ends) << r.transcript;
    EXPECT_EQ(r.has("unload frmMulti"), GetParam().ends);
}

const ExitCase Exits[] = {{"Alt+X", true}, {"Shift+Alt+X", false}, {"Ctrl+Alt+X", false}, {"X", false}};
INSTANTIATE_TEST_SUITE_P(Chords, MultiExit, ::testing::ValuesIn(Exits), [](const auto& i) {
    std::string n = i.param.chord;
    // GoogleTest takes only letters, digits and underscores in a parameter name, so "Shift+Alt+X"
    // becomes "ShiftAltX".
    std::erase(n, '+');
    return n;
});

TEST_F(MultiWindow, ExitFromTheMenuEndsTheProgram)
{
    writeCatalog(brahmsCatalog(2));
    auto r = run("click cmdMulti\nclick mnuExit\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_EQ(r.lines.back(), "end");
}

TEST_F(MultiWindow, ByOpusNoReturnsThroughTheSplashToEntryOne)
{
    writeCatalog(brahmsCatalog(3));
    auto r = run("click cmdMulti\ntype \"Symphony 3\"\npress Cancel\nkey F7\nkey Ctrl+O\nwait 1\nstate frmIstoriki\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    int back = r.find("unload frmMulti");
    ASSERT_GE(back, 0) << r.transcript;
    // The order matters: the record window is loaded, captioned and shown while the splash is
    // still up, and the splash is unloaded last. Both "show frmSplash" lines are expected.
    std::vector<std::string> expected = {"unload frmMulti", "load frmSplash", "show frmSplash", "show frmSplash",
                                         "load frmIstoriki", caption(1, 3), "show frmIstoriki", "unload frmSplash"};
    // Must stay an assertion ahead of the range below, whose end iterator would lie past the
    // transcript if the run stopped early.
    ASSERT_GE(r.lines.size(), back + expected.size());
    EXPECT_EQ(std::vector<std::string>(r.lines.begin() + back, r.lines.begin() + back + expected.size()), expected);
    // The search was for Symphony 3, so finding Symphony 1 here shows that the position is reset,
    // not carried over.
    EXPECT_TRUE(r.has("control frmIstoriki.txtTitlos text=\"Symphony 1\" visible=1 enabled=1"));
}

TEST_F(MultiWindow, AListedEntryTakesFourTextLinesAndARule)
{
    auto entries = brahmsCatalog(3);
    // Entry 2 differs from its neighbours in every field, so a line drawn from the wrong entry
    // cannot match.
    entries[1] = {"LP 7", "Bach", "Mass in B minor", "Taverner", "Kirkby", "Hyperion"};
    writeCatalog(entries);
    auto r = run("click cmdMulti\ntype \"Bach\"\npress Cancel\nkey F6\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    const auto& e = entries[1];
    std::vector<std::string> expected = {
        draw(width(e.identity, 45) + std::string(5, ' ') + width(e.composer, 45) + std::string(5, ' ') +
             width(e.title, 60)),
        draw(width(e.orchestra, 75)),
        draw(width(e.soloists, 115)),
        draw(width(e.cover, 115) + std::string(4, ' ') + "Opus No = 2 "),
        draw(Underscores),
    };
    // Exactly these five lines may be drawn, so entries 1 and 3, which do not match, must leave no
    // trace.
    EXPECT_EQ(r.starting("draw frmMulti"), expected);
    int rule = r.find(draw(Underscores));
    ASSERT_GE(rule, 0);
    EXPECT_EQ(r.lines[rule + 1], multiCaption(2, 3));
}

// --- Print Shown and Save Shown ---

TEST_F(MultiWindow, PrintShownAfterCancelPrintsTheFullPageWithAnEmptyLabel)
{
    // Eight matches fill one page exactly, so no row on the sheet is empty.
    const auto entries = brahmsCatalog(8);
    writeCatalog(entries);
    auto r = run("clock \"2026-03-05 14:07\"\nclick cmdMulti\ntype \"Brahms\"\npress Cancel\nkey F6\nkey Ctrl+P\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto p = printout(r);
    ASSERT_EQ(p.sheets.size(), 1u) << r.transcript;
    ASSERT_EQ(p.documents, 1);
    const auto& s = p.sheets[0];
    ASSERT_EQ(s.size(), 69u); // the font line and 68 printed lines
    EXPECT_EQ(s[0], "print-font \"courier\" 9");
    EXPECT_EQ(s[1], "print \"\"");
    // The clock's 2026-03-05 is printed day first and without leading zeros.
    EXPECT_EQ(s[2], print(Head + ": Printed on 5/3/2026, 14:07"));
    for (int row = 0; row < 8; ++row) {
        const auto& e = entries[static_cast<size_t>(row)];
        // Eight lines a row, after the font line, a blank and the heading: row 0 covers indexes 3
        // to 10 and row 7 covers 59 to 66. That leaves 67 and 68 for the blank and the page label.
        const size_t at = 3 + static_cast<size_t>(row) * 8;
        EXPECT_EQ(s[at], print(Underscores));
        EXPECT_EQ(s[at + 1], "print \"\"");
        EXPECT_EQ(s[at + 2], print(width(e.identity, 45) + std::string(35, ' ') + "Opus No = " + std::to_string(row + 1)));
        EXPECT_EQ(s[at + 3], print(width(e.composer, 45) + "  " + width(e.title, 60)));
        EXPECT_EQ(s[at + 4], print(width(e.orchestra, 75)));
        EXPECT_EQ(s[at + 5], print(width(e.soloists, 115)));
        EXPECT_EQ(s[at + 6], print(width(e.cover, 115)));
        EXPECT_EQ(s[at + 7], print(Underscores));
    }
    EXPECT_EQ(s[67], "print \"\"");
    EXPECT_EQ(s[68], print(" Page  1"));
    EXPECT_TRUE(r.has("menu frmMulti.mnuPrint caption=\"&Print Shown\" enabled=0"));
    EXPECT_TRUE(r.has("menu frmMulti.mnuExport caption=\"&Save Shown\" enabled=0"));
    // Once printed, the page is cleared from the window, which is why both menus are disabled
    // again.
    int end = r.find("print-end");
    EXPECT_EQ(r.lines[end + 1], "clear frmMulti");
}

TEST_F(MultiWindow, ALastPageOfThreeFillsEightRowsOnPaperAndInBothFiles)
{
    auto entries = brahmsCatalog(3);
    entries[2].title = "";
    writeCatalog(entries);
    auto r = run("clock \"2026-03-05 09:05\"\nclick cmdMulti\ntype \"Brahms\"\npress No\nkey F6\nkey Ctrl+P\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto longLines = fileLines(readFile(Dir + "MySearch.doc"));
    auto shortLines = fileLines(readFile(Dir + "SearchShort.doc"));
    ASSERT_EQ(longLines.size(), 8u);
    ASSERT_EQ(shortLines.size(), 8u);
    const std::string closing = "   " + std::string(80, '_');
    for (int i = 0; i < 3; ++i) {
        const auto& e = entries[static_cast<size_t>(i)];
        // With one-digit opus numbers the parts add up to 45 + 2 + 60 + 75 + 115 + 115 + 45 + 35 +
        // 11 + 83 = 586. The third entry reaches the same length although its title is empty,
        // because width pads it to 60.
        std::string expected = width(e.composer, 45) + "  " + width(e.title, 60) + width(e.orchestra, 75) +
                               width(e.soloists, 115) + width(e.cover, 115) + width(e.identity, 45) +
                               std::string(35, ' ') + "Opus No = " + std::to_string(i + 1) + closing;
        EXPECT_EQ(longLines[static_cast<size_t>(i)], expected);
        EXPECT_EQ(expected.size(), 586u);
    }
    EXPECT_EQ(shortLines[0], "Brahms   Symphony 1   BPO   Solo");
    EXPECT_EQ(shortLines[2], "Brahms      BPO   Solo"); // the empty title leaves six blanks
    // Rows without an entry are still written: the long file keeps the closing rule, and the short
    // one keeps the three separators of three blanks each, nine in all.
    for (size_t i = 3; i < 8; ++i) {
        EXPECT_EQ(longLines[i], closing);
        EXPECT_EQ(shortLines[i], std::string(9, ' '));
    }
    // The transcript shows each backslash doubled, and the C++ literal doubles it again, hence
    // four.
    EXPECT_TRUE(r.has("status frmMulti 2 \"Search Results up to Opus Number < 3 > were recorded in file C:\\\\Program "
                      "Files\\\\Melodrion400\\\\MySearch.doc\""));
    // Print Shown still prints the last page: three rows filled, five empty ones with their rules.
    auto p = printout(r);
    ASSERT_EQ(p.sheets.size(), 1u);
    const auto& s = p.sheets[0];
    ASSERT_EQ(s.size(), 69u);
    // Starts at index 27, the first row after the three filled ones, and visits five rows. Each
    // has a rule on its first and eighth lines with six blank lines between.
    for (size_t at = 3 + 3 * 8; at < 67; at += 8) {
        EXPECT_EQ(s[at], print(Underscores));
        for (size_t k = 1; k <= 6; ++k)
            EXPECT_EQ(s[at + k], "print \"\"");
        EXPECT_EQ(s[at + 7], print(Underscores));
    }
}

TEST_F(MultiWindow, TheSecondPagePrintedCarriesPageTwo)
{
    writeCatalog(brahmsCatalog(10));
    // Ten matches make a page of eight and a page of two, with one Yes for each. Every page
    // answered this way is a print document of its own, so two are counted.
    auto r = run("click cmdMulti\ntype \"Brahms\"\npress Yes\npress Yes\nkey F6\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto p = printout(r);
    ASSERT_EQ(p.sheets.size(), 2u) << r.transcript;
    EXPECT_EQ(p.sheets[0].back(), print("Searching for Composer: Page  1"));
    EXPECT_EQ(p.sheets[1].back(), print("Searching for Composer: Page  2"));
    EXPECT_EQ(p.documents, 2);
}
