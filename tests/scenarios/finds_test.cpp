/*
 * Plays the seven finds through the script driver and compares the transcript with the lines each
 * find should produce. The Finds table feeds the Find tests, which share the five-entry Catalog;
 * the match-rule and stepping tests write catalogues of their own. A scenario lists the answers
 * ("type", "press") before the click or key that starts the find, so they are waiting when the
 * boxes open. Most checks start from the logged input box and compare the lines after it in order,
 * so both a missing and an extra step show up.
 */
#include "printed_pages.h"

#include <string>
#include <vector>

using namespace melodrion::testing;

namespace {

// Entry 3 holds the X markers, entry 5 (the last) the Y markers, each marker in one field only.
const std::vector<Entry> Catalog = {
    {"CD 1", "Brahms", "Symphony 1", "BPO", "", "DG 1"},
    {"CD 2", "Brahms", "Symphony 2", "BPO", "", "DG 2"},
    {"LP Xid 3", "Xco J.S. Bach", "Xti Mass", "Xor Taverner", "Xso Kirkby", "Xcv Hyperion"},
    {"CD 4", "Brahms", "Symphony 4", "BPO", "", "DG 4"},
    {"CD 5 Yid", "Yco", "Yti", "Yor", "Yso", "Ycv"},
};

struct FindCase {
    const char* name;
    const char* control; // button, or the menu item where there is no button
    const char* menu;
    const char* key;
    const char* prompt;
    const char* title;
    const char* inEntry3; // occurs in a field the find tests, in entry 3 alone
    const char* inEntry5; // the same for entry 5
    const char* outside;  // occurs in entry 3 only in fields the find does not test
    const char* notFound; // the not-found text's prefix
};

// Each `outside` text is a marker from a field next to the tested ones: AnyName covers composer,
// title, orchestra and soloists, so it gets "Xid" from the identity. The notFound texts end in a
// blank because the typed text is joined straight on: "Composer " + "Nowhere" + " was Not Found".
const FindCase Finds[] = {
    {"Identity", "cmdFindISBN", "mnuISBN", "F5", "Find Identity:", "Melodrion 5.0x64: Find Identity", "Xid", "Yid",
     "Xcv", "CD Identiry "},
    {"Composer", "cmdFindAuthor", "mnuAuthor", "F6", "Find Composer:", "Melodrion 5.0x64: Find Composer", "Xco", "Yco",
     "Xid", "Composer "},
    {"Title", "cmdFindTitle", "mnuTitle", "F7", "Find Title:", "Melodrion 5.0x64: Find Title", "Xti", "Yti", "Xco",
     "Text "},
    {"Orchestra", "cmdFindAlloi", "mnuAlloi", "F8", "Find Orchestra/Conductor:",
     "Melodrion 5.0x64: Find Orchestra/Conductor", "Xor", "Yor", "Xti", "Orchestra/Conductor "},
    {"Soloists", "cmdFindEkdot", "mnuEkdot", "F9", "Find Soloist:", "Melodrion 5.0x64: Find Soloist", "Xso", "Yso",
     "Xor", "Soloist "},
    {"Cover", "cmdCover", "mnuCover", "F11", "Find Text in Cover:", "Melodrion 5.0x64: Find Text in Cover", "Xcv",
     "Ycv", "Xso", "The text "},
    {"AnyName", "mnuAnyAuthorTitle", "mnuAnyAuthorTitle", "Shift+F6",
     "Find Any Name in Composer or Title or Orchestra/Conductor or Soloist Text Box:", "Melodrion 5.0x64: Find Any Name",
     "Xso", "Yti", "Xid", "Name "},
};

// The caption expected while entry n is being tested, counted from 1. Lines are compared whole, so
// the double blanks matter.
std::string searching(int n, int count = 5)
{
    return "caption frmIstoriki \"Melodrion 5.0x64 - My Music Collection - Searching Opus No:  " + std::to_string(n) +
           "  of  " + std::to_string(count) + "\"";
}

// The question without its answer: the transcript logs the answer on the same line, so callers
// append " -> Yes", " -> No" or " -> Cancel".
std::string question(int n)
{
    return "message title=\"Melodrion 5.0x64\" icon=question buttons=YesNoCancel default=1 text=\"Do you Wish to Print "
           "Opus Number  " +
           std::to_string(n) + " ;\"";
}

// Ends a find that had at least one match and ran past the last entry. A find without a match ends
// with its notFound text instead, and Cancel ends with neither.
const std::string NoneOther = "message title=\"Melodrion 5.0x64\" icon=warning buttons=OK default=1 text=\"None Other "
                              "Similar Opus Number Found\" -> OK";

std::string input(const FindCase& c, const std::string& typed)
{
    return "input title=\"" + std::string(c.title) + "\" prompt=\"" + c.prompt + "\" -> \"" + typed + "\"";
}

// The lines after the find's input box.
std::vector<std::string> afterInput(const ScriptRun& r, const std::string& inputLine)
{
    int at = r.find(inputLine);
    // A missing input line has index -1, and -1 + 1 would return the whole transcript from its
    // start. The placeholder makes the comparison fail with the expected line in its output.
    if (at < 0)
        return {"(no input line " + inputLine + ")"};
    return {r.lines.begin() + at + 1, r.lines.end()};
}

class Find : public ScenarioTest, public ::testing::WithParamInterface<FindCase> {
protected:
    void SetUp() override
    {
        // The base class has to go first: it empties and creates the directory that writeCatalog
        // writes into.
        ScenarioTest::SetUp();
        writeCatalog(Catalog);
    }
    std::string start() const { return std::string("click ") + GetParam().control + "\n"; }
};

// Becomes the last part of the test's name, so each name in the table must be unique and made of
// letters, digits or underscores.
std::string caseName(const ::testing::TestParamInfo<FindCase>& i) { return i.param.name; }

} // namespace

TEST_P(Find, AnEmptyTextEndsAtOnceWithNothingShown)
{
    // The text typed into txtOno is never stored. Finding it still there afterwards shows that the
    // find did not load an entry over it.
    auto r = run("set txtOno \"typed\"\ntype \"\"\n" + start() + "state\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto after = afterInput(r, input(GetParam(), ""));
    ASSERT_FALSE(after.empty());
    // The state line comes from the script's own last command, so having it first after the input
    // box means that no caption or message came between.
    EXPECT_EQ(after[0], "state frmIstoriki caption=\"Melodrion 5.0x64 - My Music Collection - Opus No:  1  of  5\" "
                        "width=11250 height=5500");
    EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"typed\" visible=1 enabled=1"));
}

TEST_P(Find, OneMatchAnsweredNoGoesOnToTheEndAndShowsTheMatchAgain)
{
    const FindCase& c = GetParam();
    auto r = run(std::string("type \"") + c.inEntry3 + "\"\npress No\n" + start());
    ASSERT_EQ(r.status, 0) << r.transcript;
    // Entry 3 is the only match. Its plain caption appears before the question, No carries the
    // search on through 4 and 5, and the closing caption is entry 3 again, not 5. The whole rest
    // of the transcript is compared, so nothing may follow.
    std::vector<std::string> expected = {searching(1), searching(2), searching(3), caption(3, 5),
                                         question(3) + " -> No", searching(4), searching(5), NoneOther, caption(3, 5)};
    EXPECT_EQ(afterInput(r, input(c, c.inEntry3)), expected);
}

TEST_P(Find, CancelAtTheQuestionLeavesTheMatchOnScreen)
{
    const FindCase& c = GetParam();
    auto r = run("set txtOno \"typed\"\n" + std::string("type \"") + c.inEntry3 + "\"\npress Cancel\n" + start() + "state\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto after = afterInput(r, input(c, c.inEntry3));
    // The list stops at the question: after Cancel there is no searching(4), no closing message
    // and no second caption. The composer of entry 3 has by then replaced the text typed into
    // txtOno.
    std::vector<std::string> expected = {searching(1), searching(2), searching(3), caption(3, 5),
                                         question(3) + " -> Cancel"};
    ASSERT_GE(after.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + expected.size()), expected);
    EXPECT_EQ(after[expected.size()].rfind("state frmIstoriki", 0), 0u);
    EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"Xco J.S. Bach\" visible=1 enabled=1"));
}

TEST_P(Find, TheLastEntryMatchedAndPrintedEndsAtOnce)
{
    const FindCase& c = GetParam();
    auto r = run(std::string("clock \"2026-03-05 14:07\"\ntype \"") + c.inEntry5 + "\"\npress Yes\n" + start());
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto after = afterInput(r, input(c, c.inEntry5));
    // The match is the last entry, so the search has nothing left to step through after the answer
    // and no further searching caption is expected.
    std::vector<std::string> expected = {searching(1), searching(2), searching(3), searching(4), searching(5),
                                         caption(5, 5), question(5) + " -> Yes"};
    ASSERT_GT(after.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + expected.size()), expected);
    // TO PRINT, then the message at once; the entry on screen stays, so the caption does not change.
    EXPECT_EQ(after.back(), NoneOther);
    // Stops one short of the end, since the last line is the closing message checked above. Only
    // printing and status lines may stand between the answer and that message.
    for (size_t i = expected.size(); i + 1 < after.size(); ++i)
        EXPECT_TRUE(after[i].rfind("print", 0) == 0 || after[i].rfind("status", 0) == 0) << after[i];
    // Catalog counts from 0 and the captions from 1, so index 4 is entry 5.
    EXPECT_TRUE(r.has(print(width(Catalog[4].identity, 45) + std::string(44, ' ') + "Opus # =  5 ")));
}

TEST_P(Find, NoMatchShowsTheNotFoundTextAndThePreviousEntryAgain)
{
    const FindCase& c = GetParam();
    // Starts the find by its key, where the other tests click the button; LooksOnlyInItsOwnFields
    // goes through the menu. Together they cover the three ways in.
    auto r = run("set txtOno \"typed\"\ntype \"Nowhere\"\n" + std::string("key ") + c.key + "\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    std::vector<std::string> expected = {
        searching(1), searching(2), searching(3), searching(4), searching(5),
        "message title=\"Melodrion 5.0x64\" icon=information buttons=OK default=1 text=\"" + std::string(c.notFound) +
            "Nowhere was Not Found\" -> OK",
        caption(1, 5)};
    auto after = afterInput(r, input(c, "Nowhere"));
    ASSERT_GE(after.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + expected.size()), expected);
    // The unsaved text is replaced by the stored entry.
    EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"Brahms\" visible=1 enabled=1"));
}

// The typed text does occur in entry 3, but in a field this find must ignore. The Title case types
// "Xco", which stands in the composer: a find reading one field too many would ask its question
// instead of reporting nothing found.
TEST_P(Find, LooksOnlyInItsOwnFields)
{
    const FindCase& c = GetParam();
    auto r = run(std::string("type \"") + c.outside + "\"\nclick " + c.menu + "\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has("message title=\"Melodrion 5.0x64\" icon=information buttons=OK default=1 text=\"" +
                      std::string(c.notFound) + c.outside + " was Not Found\" -> OK"))
        << r.transcript;
}

INSTANTIATE_TEST_SUITE_P(Members, Find, ::testing::ValuesIn(Finds), caseName);

// --- the match rule, on the Composer find ---

struct MatchCase {
    std::string name;
    std::string stored;
    std::string typed;
    bool found;
};

// The composer field is 45 characters, filled up with blanks. "Bach" and 41 blanks make exactly 45
// and match; with 42 blanks the text is 46 long and cannot fit. The title after it is blank too,
// so a search running on into the next field would wrongly match that case.
const MatchCase Matches[] = {
    {"InsideAName", "J.S. Bach", "Bach", true},
    {"AtTheStart", "Bachianas Brasileiras", "Bach", true},
    {"OtherCase", "bach", "Bach", false},
    {"Capitals", "BACH", "Bach", false},
    {"TrailingBlankOfTheStoredField", "J.S. Bach", "Bach ", true},
    {"BlanksUpToTheFieldsEnd", "Bach", "Bach" + std::string(41, ' '), true},
    {"LongerThanTheField", "Bach", "Bach" + std::string(42, ' '), false},
    {"GreekTyped", "\xCE\x9C\xCF\x80\xCE\xB1\xCF\x87 \xCE\x93\xCE\xB9\xCE\xAC\xCE\xBD\xCE\xBD\xCE\xB7\xCF\x82",
     "\xCE\x93\xCE\xB9\xCE\xAC\xCE\xBD", true}, // Μπαχ Γιάννης / Γιάν
    {"GreekOtherCase", "\xCE\x9C\xCF\x80\xCE\xB1\xCF\x87", "\xCE\xBC\xCF\x80\xCE\xB1\xCF\x87", false}, // Μπαχ / μπαχ
};

class MatchRule : public ScenarioTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(MatchRule, IsACaseSensitiveSubstringOfTheWholeStoredField)
{
    const MatchCase& c = GetParam();
    // Entry 1 matches none of the typed texts, so only entry 2 decides the result.
    writeCatalog({{"CD 1", "Brahms", "", "", "", ""}, {"CD 2", c.stored, "", "", "", ""}});
    auto r = run("type \"" + c.typed + "\"\npress Cancel\nclick cmdFindAuthor\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    // Exactly one of two outcomes is accepted: the question for entry 2, or the not-found message.
    // Checking both ways also catches a run that shows neither or both.
    EXPECT_EQ(r.has(question(2) + " -> Cancel"), c.found) << r.transcript;
    EXPECT_EQ(r.has("message title=\"Melodrion 5.0x64\" icon=information buttons=OK default=1 text=\"Composer " +
                    c.typed + " was Not Found\" -> OK"),
              !c.found);
}

INSTANTIATE_TEST_SUITE_P(Texts, MatchRule, ::testing::ValuesIn(Matches),
                         [](const ::testing::TestParamInfo<MatchCase>& i) { return i.param.name; });

class FindRun : public ScenarioTest {};

TEST_F(FindRun, SteppingThroughSeveralMatchesPrintsThoseAnsweredYes)
{
    // "Bach" occurs in entries 1, 3 and 4, which take the answers Yes, No and Yes in that order.
    writeCatalog({{"CD 1", "Bach", "", "", "", ""},
                  {"CD 2", "Brahms", "", "", "", ""},
                  {"CD 3", "J.S. Bach", "", "", "", ""},
                  {"CD 4", "Bachianas", "", "", "", ""},
                  {"CD 5", "Brahms", "", "", "", ""}});
    auto r = run("clock \"2026-03-05 14:07\"\ntype \"Bach\"\npress Yes\npress No\npress Yes\nclick cmdFindAuthor\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    // Three questions and the closing None Other message.
    EXPECT_EQ(r.starting("message").size(), 4u);
    EXPECT_TRUE(r.has(question(1) + " -> Yes"));
    EXPECT_TRUE(r.has(question(3) + " -> No"));
    EXPECT_TRUE(r.has(question(4) + " -> Yes"));
    // The find ends on the last match, entry 4, although the search went on to entry 5.
    EXPECT_EQ(r.lines.back(), caption(4, 5));
    Printout p = printout(r);
    ASSERT_EQ(p.sheets.size(), 1u);
    std::vector<std::string> numbers;
    // Each number is cut from "Opus # =" to the end of its line, which keeps the quote that closes
    // the logged text. Entry 3, answered No, must be absent.
    for (const auto& l : p.sheets[0])
        if (l.find("Opus # =") != std::string::npos)
            numbers.push_back(l.substr(l.find("Opus # =")));
    EXPECT_EQ(numbers, (std::vector<std::string>{"Opus # =  1 \"", "Opus # =  4 \""}));
    EXPECT_EQ(p.documents, 0); // still open until PRINT
}

TEST_F(FindRun, TheCaptionCountsEveryEntryAndStaysAtTheCountWhenTheEndIsPassed)
{
    std::vector<Entry> entries(120, Entry{"CD", "Brahms", "", "", "", ""});
    writeCatalog(entries);
    auto r = run("type \"Bach\"\nclick cmdFindAuthor\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    // The prefix includes "Searching", which leaves out the plain caption that returns at the end.
    auto captions = r.starting("caption frmIstoriki \"Melodrion 5.0x64 - My Music Collection - Searching");
    // Exactly 120 also rules out a caption for an entry 121, and it guards the indexing in the
    // loop below.
    ASSERT_EQ(captions.size(), 120u);
    for (int n = 1; n <= 120; ++n)
        EXPECT_EQ(captions[n - 1], searching(n, 120));
}
