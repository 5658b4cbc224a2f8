/*
 * Checks the two range-printing commands, Print Collection and Print for Filing, by rebuilding the
 * expected printer lines and comparing them with the transcript. Small builders make the page
 * head, an entry's block and the page number, and collection() joins them into sheets with the
 * same paging the program should show. The fixture writes twelve numbered entries, each test
 * scripts its answers before the key that starts the command, and printout() cuts the result into
 * sheets. A table of wrong answers is run against black, colour and filing printing to see whether
 * the command ends or asks again.
 */
#include "printed_pages.h"

#include <string>
#include <vector>

using namespace melodrion::testing;

namespace {

// Fixes the program's time so that the page head is predictable; it must agree with the default of
// head(), which shows the day first: 5/3/2026, 14:07.
const std::string Clock = "clock \"2026-03-05 14:07\"\n";
const std::string Font = "print-font \"courier\" 9";
const std::string Blue = "print-color 10,10,80";
const std::string Red = "print-color 255,0,0";

// Every field carries the entry number, so a line from the wrong entry or field breaks the
// comparison. Entry 7 has the identity "CD 107", entry 12 "CD 1012".
Entry numbered(int i)
{
    std::string n = std::to_string(i);
    return {"CD 10" + n, "Composer " + n, "Title " + n, "Orchestra " + n, "Soloist " + n, "Cover " + n};
}

// The identity fills 45 columns and 34 blanks follow, so the opus number text starts after column
// 79 whatever the length of the identity.
std::string identityLine(const Entry& e, int n)
{
    return print(width(e.identity, 45) + std::string(79 - 45, ' ') + "Opus # =  " + std::to_string(n) + " ");
}

std::vector<std::string> head(const std::string& when = "5/3/2026, 14:07")
{
    return {print(""), print("Melodrion 5.0x64 - My Music Collection: Printed on " + when), print(Underscores)};
}

// The eleven lines of an entry of Print Collection; in colour the composer and title line is red.
std::vector<std::string> collectionBlock(int n, bool colour = false, const Entry* stored = nullptr)
{
    // A stored entry stands in for the numbered one when a test has written its own catalogue; n
    // still supplies the opus number printed.
    Entry e = stored ? *stored : numbered(n);
    std::vector<std::string> l = {print("")};
    // The two colour changes are transcript lines of their own, so a block in colour has 13 lines
    // instead of 11.
    if (colour)
        l.push_back(Red);
    l.push_back(print(width(e.composer, 45) + "     " + width(e.title, 60)));
    if (colour)
        l.push_back(Blue);
    for (const auto& x : {print("ORCHESTRA/CONDUCTOR"), print(width(e.orchestra, 75)), print("SOLOISTS"),
                          print(width(e.soloists, 115)), print("COVER"), print(width(e.cover, 115)), print("IDENTITY"),
                          identityLine(e, n), print(Underscores)})
        l.push_back(x);
    return l;
}

// A page with fewer than six entries first moves down to 15600, so its number lands at the height
// it has on a full page. A full page reaches that height by its lines alone and gets no move.
std::vector<std::string> pageNumber(int page, bool lastPartFilled)
{
    std::vector<std::string> l;
    if (lastPartFilled)
        l.push_back("print-y 15600");
    l.push_back(print(""));
    l.push_back(print("Page Number =  " + std::to_string(page) + " "));
    return l;
}

void add(std::vector<std::string>& to, const std::vector<std::string>& lines) { to.insert(to.end(), lines.begin(), lines.end()); }

// The sheets Print Collection gives for entries first..last (black, one document).
std::vector<std::vector<std::string>> collection(int first, int last, bool colour = false)
{
    std::vector<std::vector<std::string>> sheets(1);
    // Font, colour mode and base colour are expected once, at the start of the document; later
    // sheets begin directly with the head.
    sheets[0].push_back(Font);
    if (colour) {
        sheets[0].push_back("print-mode color");
        sheets[0].push_back(Blue);
    }
    add(sheets[0], head());
    int onPage = 0, page = 0;
    // For 3 to 9, entries 3 to 8 fill the first sheet and get page number 1; entry 9 opens the
    // second, and the code after the loop adds its low page number 2.
    for (int n = first; n <= last; ++n) {
        add(sheets.back(), collectionBlock(n, colour));
        if (++onPage == 6) {
            add(sheets.back(), pageNumber(++page, false));
            onPage = 0;
            // A new sheet is started only if another entry follows; otherwise a range of exactly 6
            // or 12 would end in a sheet holding nothing but a head.
            if (n != last) {
                sheets.emplace_back();
                add(sheets.back(), head());
            }
        }
    }
    if (onPage != 0)
        add(sheets.back(), pageNumber(++page, true));
    return sheets;
}

// Unlike a collection block, each filing block sets the font again and starts with six blank
// lines. Its closing line of dashes separates it from the next entry on the sheet.
std::vector<std::string> filingBlock(int n)
{
    Entry e = numbered(n);
    std::vector<std::string> l = {Font};
    for (int i = 0; i < 6; ++i)
        l.push_back(print(""));
    for (const auto& x :
         {print(Underscores), print(""), print(width(e.composer, 45) + "     " + width(e.title, 60)), print(Underscores),
          print("ORCHESTRA/CONDUCTOR"), print(width(e.orchestra, 75)), print(Underscores), print("SOLOISTS"),
          print(width(e.soloists, 115)), print(Underscores), print("COVER"), print(width(e.cover, 115)),
          print(Underscores), print("IDENTITY"), identityLine(e, n), print(Underscores), print(Dashes)})
        l.push_back(x);
    return l;
}

// The backslash sequences are literal characters, as a box's line breaks appear in the transcript.
const std::string CollectionIntro = "Print a Range of Opus Numbers or the Entire Collection.\\r\\n";
const std::string FilingIntro = "Print a Range of Opus Numbers for Filing.\\r\\n";

std::string firstBox(bool filing, const std::string& typed)
{
    return std::string("input title=\"Melodrion 5.0x64: ") + (filing ? "Print for Filing" : "Print Collection") +
           "/First Number\" prompt=\"" + (filing ? FilingIntro : CollectionIntro) + "Enter First number to print:\" -> \"" +
           typed + "\"";
}

std::string lastBox(bool filing, const std::string& typed)
{
    return std::string("input title=\"Melodrion 5.0x64: ") + (filing ? "Print for Filing" : "Print Collection") +
           "/Last Number\" prompt=\"" + (filing ? FilingIntro : CollectionIntro) + "Enter Last number to print:\" -> \"" +
           typed + "\"";
}

std::string info(const std::string& text)
{
    return "message title=\"Melodrion 5.0x64\" icon=information buttons=OK default=1 text=\"" + text + "\" -> OK";
}

// The answer is the name of the button given to a press line in the scenario, such as Yes, No or
// Cancel.
std::string colourQuestion(const char* answer)
{
    return "message title=\"Melodrion 5.0x64\" icon=question buttons=YesNoCancel default=1 text=\"Do you Wish to Print "
           "in Color?\" -> " +
           std::string(answer);
}

// Two type lines, in the order in which the command asks for its first and last number.
std::string range(int first, int last) { return "type \"" + std::to_string(first) + "\"\ntype \"" + std::to_string(last) + "\"\n"; }

class PrintRange : public ScenarioTest {
protected:
    void SetUp() override
    {
        ScenarioTest::SetUp();
        std::vector<Entry> entries;
        // Twelve entries make exactly two full collection pages of six. The messages and captions
        // expected below contain this count, so changing it means changing them too.
        for (int i = 1; i <= 12; ++i)
            entries.push_back(numbered(i));
        writeCatalog(entries);
    }
    // Print Collection in black for first..last.
    ScriptRun black(int first, int last) { return run(Clock + "press No\n" + range(first, last) + "key Ctrl+R\n"); }
};

} // namespace

TEST_F(PrintRange, OneEntryHasItsPageNumberWhereAFullPageHasIt)
{
    auto r = black(4, 4);
    ASSERT_EQ(r.status, 0) << r.transcript;
    Printout p = printout(r);
    EXPECT_EQ(p.sheets, collection(4, 4));
    EXPECT_EQ(p.documents, 1);
    // The end of the document, the message, the status emptied; entry 4 stays on screen.
    std::vector<std::string> tail = {"print-end", info("Printing Opus Numbers from  4 to  4  has been completed"),
                                     "status frmIstoriki 2 \"\""};
    // Guards the iterator arithmetic below, which needs at least three lines.
    ASSERT_GE(r.lines.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(r.lines.end() - 3, r.lines.end()), tail);
    EXPECT_TRUE(r.has("status frmIstoriki 2 \"Printing... Opus Number < 4 > \""));
    EXPECT_TRUE(r.has(caption(4, 12)));
}

TEST_F(PrintRange, SixEntriesFillOnePageAndNoEmptySheetFollows)
{
    auto r = black(1, 6);
    ASSERT_EQ(r.status, 0) << r.transcript;
    Printout p = printout(r);
    ASSERT_EQ(p.sheets.size(), 1u);
    EXPECT_EQ(p.sheets, collection(1, 6));
    // Three head lines, six blocks of eleven and two page number lines: 3 + 66 + 2 = 71.
    EXPECT_EQ(p.sheets[0].size(), 1u + 71u); // the font, then 71 lines
    // The end of the document closes the single sheet, so no page break is expected.
    EXPECT_FALSE(r.has("print-page"));
}

TEST_F(PrintRange, SevenEntriesGiveASecondPageWithOneEntryAndItsNumberLow)
{
    auto r = black(3, 9);
    ASSERT_EQ(r.status, 0) << r.transcript;
    Printout p = printout(r);
    ASSERT_EQ(p.sheets.size(), 2u);
    EXPECT_EQ(p.sheets, collection(3, 9));
    EXPECT_EQ(p.sheets[1].back(), print("Page Number =  2 "));
    EXPECT_TRUE(r.has(info("Printing Opus Numbers from  3 to  9  has been completed")));
    // The screen follows the printing: the last caption shown is that of the last entry printed.
    EXPECT_EQ(r.starting("caption").back(), caption(9, 12));
}

TEST_F(PrintRange, TwelveEntriesGiveTwoFullPagesAndNoThird)
{
    auto r = black(1, 12);
    ASSERT_EQ(r.status, 0) << r.transcript;
    Printout p = printout(r);
    ASSERT_EQ(p.sheets.size(), 2u);
    EXPECT_EQ(p.sheets, collection(1, 12));
    // Two sheets need one break, since the second is closed by the end of the document.
    EXPECT_EQ(r.starting("print-page").size(), 1u);
}

TEST_F(PrintRange, ColourPrintsTheComposerLineRedAndRestoresMonochrome)
{
    auto r = run(Clock + "press Yes\n" + range(7, 9) + "key Ctrl+R\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    Printout p = printout(r);
    EXPECT_EQ(p.sheets, collection(7, 9, true));
    // Monochrome is restored after the completion message. That line comes after print-end but
    // draws nothing, so printout() makes no extra sheet of it.
    std::vector<std::string> tail = {"print-end", info("Printing Opus Numbers from  7 to  9  has been completed"),
                                     "status frmIstoriki 2 \"\"", "print-mode mono"};
    EXPECT_EQ(std::vector<std::string>(r.lines.end() - 4, r.lines.end()), tail);
}

TEST_F(PrintRange, CancelAtTheColourQuestionPrintsNothing)
{
    auto r = run("press Cancel\nkey Ctrl+R\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    // The question being the last line shows that the boxes for the numbers were not opened.
    EXPECT_EQ(r.lines.back(), colourQuestion("Cancel"));
    EXPECT_TRUE(printout(r).sheets.empty());
}

TEST_F(PrintRange, PrintForFilingPutsThreeFramedEntriesOnEachOfTwoSheets)
{
    // No press line is needed here, as Print for Filing does not ask about colour.
    auto r = run(Clock + range(1, 6) + "key Ctrl+F\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    Printout p = printout(r);
    ASSERT_EQ(p.sheets.size(), 2u);
    for (int s = 0; s < 2; ++s) {
        std::vector<std::string> expected;
        // Sheet index 0 takes entries 1 to 3 and index 1 takes 4 to 6. Filing sheets have neither
        // a head nor a page number.
        for (int n = 3 * s + 1; n <= 3 * s + 3; ++n)
            add(expected, filingBlock(n));
        EXPECT_EQ(p.sheets[s], expected) << "sheet " << s + 1;
    }
    EXPECT_EQ(p.documents, 1);
    EXPECT_TRUE(r.has(firstBox(true, "1")));
    EXPECT_TRUE(r.has(lastBox(true, "6")));
    EXPECT_TRUE(r.has(info("Printing Opus Numbers from  1 to  6  has been completed")));
    EXPECT_EQ(r.lines.back(), "status frmIstoriki 2 \"\"");
}

TEST_F(PrintRange, ADeletedEntryPrintsLikeAnyOther)
{
    // Replaces the fixture's catalogue with two entries; the second, with ~~~ as identity and its
    // other fields blank, is the deleted one.
    std::vector<Entry> entries = {numbered(1), {"~~~", "", "", "", "", ""}};
    writeCatalog(entries);
    auto r = black(2, 2);
    ASSERT_EQ(r.status, 0) << r.transcript;
    Printout p = printout(r);
    ASSERT_EQ(p.sheets.size(), 1u);
    std::vector<std::string> expected = {Font};
    add(expected, head());
    add(expected, collectionBlock(2, false, &entries[1]));
    add(expected, pageNumber(1, true));
    EXPECT_EQ(p.sheets[0], expected);
}

TEST_F(PrintRange, TheNumbersTypedAppearAsNumbersInTheMessage)
{
    // The message shows 7 for " 7.0": the blank and the zero decimal are gone because the number
    // is written, not the text typed.
    auto r = run(Clock + "press No\ntype \" 7.0\"\ntype \"8\"\nkey Ctrl+R\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(info("Printing Opus Numbers from  7 to  8  has been completed")));
    EXPECT_EQ(printout(r).sheets, collection(7, 8));
}

// A fraction typed is kept for the message; the first entry and the count are rounded, halves to
// the even neighbour: first - 1 and last + 1 - first each.
TEST_F(PrintRange, FractionsTypedRoundHalvesToEvenForTheEntriesPrinted)
{
    struct Case {
        const char *first, *last;
        int printedFirst, printedLast;
    };
    // For 2.5 to 4, 2.5 - 1 = 1.5 rounds to 2, so printing starts at entry 3, and 4 + 1 - 2.5 =
    // 2.5 rounds to a count of 2: entries 3 and 4. For 4 to 6.5 the count is 3.5, rounded to 4, so
    // entry 7 is printed although it lies above the number typed.
    const Case cases[] = {{"2.5", "4", 3, 4}, {"3.5", "6", 3, 6}, {"1.5", "3", 1, 2}, {"4", "6.5", 4, 7}};
    for (const auto& c : cases) {
        auto r = run(Clock + "press No\ntype \"" + c.first + "\"\ntype \"" + c.last + "\"\nkey Ctrl+R\n");
        ASSERT_EQ(r.status, 0) << r.transcript;
        EXPECT_EQ(printout(r).sheets, collection(c.printedFirst, c.printedLast)) << c.first << " " << c.last;
        EXPECT_TRUE(r.has(info(std::string("Printing Opus Numbers from  ") + c.first + " to  " + c.last +
                               "  has been completed")))
            << c.first << " " << c.last;
    }
}

// --- the answers that end the command or ask again ---

struct Answers {
    const char* name;
    const char* first;
    const char* last;
    const char* message; // what the answers are told
    // True when the command starts over after the message, so the scenario must supply a second
    // set of answers; false when it ends there.
    bool asksAgain;
};

const std::string Between = "Please type numbers between 1 and  12";
// Expected when the last number is below the first; equal numbers are accepted and print one
// entry.
const std::string Order = "Last number to print must be greater than First number to print.";
const std::string Both = "You must enter a number in BOTH input boxes";

// The message pointers refer to the strings above, which must stay defined before this table so
// that they are initialised first. "1e1" would be 10, inside the range, yet is refused for its
// form.
const Answers Wrong[] = {
    {"FirstEmpty", "", "5", Both.c_str(), false},
    {"LastEmpty", "3", "", Both.c_str(), false},
    {"Zero", "0", "5", Between.c_str(), true},
    {"LastZero", "1", "0", Between.c_str(), true},
    {"AboveTheCount", "3", "13", Between.c_str(), true},
    {"FirstAboveTheCount", "13", "13", Between.c_str(), true},
    {"NotANumber", "abc", "5", Between.c_str(), true},
    {"AnExponent", "1e1", "12", Between.c_str(), true},
    {"FirstAfterLast", "9", "5", Order.c_str(), true},
};

class WrongAnswers : public PrintRange, public ::testing::WithParamInterface<std::tuple<Answers, int>> {};

// Variant 0: Print Collection in black; 1: in colour; 2: Print for Filing.
TEST_P(WrongAnswers, EndTheCommandOrAskAgainFromItsFirstQuestion)
{
    const auto& [a, variant] = GetParam();
    const bool filing = variant == 2;
    const std::string colour = variant == 0 ? "press No\n" : variant == 1 ? "press Yes\n" : "";
    std::string scenario = Clock + colour + "type \"" + a.first + "\"\ntype \"" + a.last + "\"\n";
    // After a wrong answer, black printing resumes at the first number, but colour printing asks
    // the colour question again and needs another Yes. The second range, 2 to 2, is valid and lets
    // the command finish.
    if (a.asksAgain)
        scenario += (variant == 1 ? colour : "") + range(2, 2);
    scenario += filing ? "key Ctrl+F\n" : "key Ctrl+R\n";
    auto r = run(scenario);
    ASSERT_EQ(r.status, 0) << r.transcript;
    std::vector<std::string> expected;
    if (!filing)
        expected.push_back(colourQuestion(variant == 0 ? "No" : "Yes"));
    expected.push_back(firstBox(filing, a.first));
    // The second box is expected even when the first answer is already wrong: both are read before
    // either is judged.
    expected.push_back(lastBox(filing, a.last));
    expected.push_back(info(a.message));
    if (a.asksAgain) {
        if (variant == 1)
            expected.push_back(colourQuestion("Yes"));
        expected.push_back(firstBox(filing, "2"));
        expected.push_back(lastBox(filing, "2"));
    }
    std::vector<std::string> asked;
    for (const auto& l : r.lines)
        if (l.rfind("input ", 0) == 0 || l.rfind("message ", 0) == 0)
            asked.push_back(l);
    if (a.asksAgain) {
        // The extra box is the completion message of the retry. It is counted here and then
        // removed, so that both kinds of case share the final comparison.
        ASSERT_EQ(asked.size(), expected.size() + 1) << r.transcript;
        asked.pop_back(); // the completion message
        EXPECT_EQ(printout(r).sheets.size(), 1u);
    } else {
        EXPECT_TRUE(printout(r).sheets.empty());
    }
    EXPECT_EQ(asked, expected);
}

// Joins the case and variant names, giving for example ZeroColour. Test names must be unique, and
// the order of variants must match the numbers 0, 1 and 2.
std::string answersName(const ::testing::TestParamInfo<WrongAnswers::ParamType>& i)
{
    static const char* variants[] = {"Black", "Colour", "Filing"};
    return std::string(std::get<0>(i.param).name) + variants[std::get<1>(i.param)];
}

INSTANTIATE_TEST_SUITE_P(Answers, WrongAnswers, ::testing::Combine(::testing::ValuesIn(Wrong), ::testing::Values(0, 1, 2)),
                         answersName);

// The counters of the range are wide enough for any catalogue: a range of more than 32767 entries
// prints whole.
TEST_F(PrintRange, ARangeOfMoreThan32767EntriesPrintsWhole)
{
    const int count = 32769;
    std::vector<Entry> entries(count, Entry{"CD", "Bach", "", "", "", ""});
    writeCatalog(entries);
    auto r = run(Clock + "press No\n" + range(1, count) + "key Ctrl+R\n");
    // Reports just the last line on failure, since the transcript of this run is very long.
    ASSERT_EQ(r.status, 0) << r.lines.back();
    // Counts the identity lines, one for each entry: the identity CD is padded with blanks, which
    // the prefix includes.
    EXPECT_EQ(r.starting("print \"CD  ").size(), static_cast<size_t>(count));
    // 32769 / 6 gives 5461 full pages, each followed by a break, and three entries remain for page
    // 5462, the number checked next.
    EXPECT_EQ(r.starting("print-page").size(), static_cast<size_t>(count / 6));
    EXPECT_TRUE(r.has(print("Page Number =  " + std::to_string((count + 5) / 6) + " ")));
    EXPECT_TRUE(r.has(info("Printing Opus Numbers from  1 to  32769  has been completed")));
    EXPECT_EQ(r.starting("caption").back(), caption(count, count));
}
