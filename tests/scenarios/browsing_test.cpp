/*
 * Drives the main window with small scripts and checks moving, going to a number, saving, adding,
 * deleting and expanding. Each test writes a catalogue, runs a script, then compares two things:
 * transcript lines for what appeared on screen, and the records read with entry() for what was
 * kept. Helpers build the expected lines, so wording and default sizes stand in one place. Answers
 * to a dialog are queued in the script before the command that opens it, and a go-to used as
 * preparation adds one input line that the box counts include.
 */
#include "harness.h"

#include "platform/number_text.h"

#include <filesystem>

using namespace melodrion::testing;
using melodrion::Field;
namespace fs = std::filesystem;

namespace {

const std::string Box = "control frmIstoriki.";

// The defaults describe a plain box with a single OK button. A question overrides the last three:
// the delete prompt passes its answer, YesNo and 2, which gives "buttons=YesNo default=2" and "->
// Yes" or "-> No" at the end.
std::string msg(const std::string& icon, const std::string& text, const std::string& answer = "OK",
                const std::string& buttons = "OK", int def = 1)
{
    return "message title=\"Melodrion 5.0x64\" icon=" + icon + " buttons=" + buttons +
           " default=" + std::to_string(def) + " text=\"" + text + "\" -> " + answer;
}

std::string goToInput(const std::string& typed)
{
    return "input title=\"Melodrion 5.0x64: Find Melodrion Number\" prompt=\"Find Melodrion Number:\" -> \"" + typed +
           "\"";
}

// The double blanks belong to the caption: n 3 and count 5 read "Opus No:  3  of  5". The default
// size is the shrunk view, so a test of the expanded one passes 9200 as the height.
std::string stateLine(int n, int count, int width = 11250, int height = 5500)
{
    return "state frmIstoriki caption=\"Melodrion 5.0x64 - My Music Collection - Opus No:  " + std::to_string(n) +
           "  of  " + std::to_string(count) + "\" width=" + std::to_string(width) +
           " height=" + std::to_string(height);
}

std::string boxLine(const std::string& box, const std::string& text)
{
    return Box + box + " text=\"" + text + "\" visible=1 enabled=1";
}

// The modal boxes of a run, in order.
std::vector<std::string> boxes(const ScriptRun& r)
{
    std::vector<std::string> out;
    for (const auto& l : r.lines)
        if (l.rfind("message ", 0) == 0 || l.rfind("input ", 0) == 0 || l == "beep")
            out.push_back(l);
    return out;
}

std::vector<Entry> numbered(int count)
{
    std::vector<Entry> entries;
    for (int i = 1; i <= count; ++i)
        entries.push_back({"CD " + std::to_string(i), "Composer " + std::to_string(i), "Title", "", "", ""});
    return entries;
}

// The answer has to come before the click, because the click opens the prompt that consumes it.
std::string goTo(int n) { return "type \"" + std::to_string(n) + "\"\nclick cmdFindcode\n"; }

class Browsing : public ScenarioTest {};

struct Move {
    const char* name;
    int from;
    const char* action;
    int to;
    int count; // entries afterwards
};

class Moves : public Browsing, public ::testing::WithParamInterface<Move> {};

TEST_P(Moves, SaveTheEntryOnScreenFirst)
{
    const Move& m = GetParam();
    writeCatalog(numbered(5));
    auto r = run(goTo(m.from) + "set txtOno \"Edited\"\n" + m.action + "\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(stateLine(m.to, m.count))) << r.transcript;
    EXPECT_TRUE(boxes(r).size() == 1) << r.transcript; // only the go-to prompt
    EXPECT_EQ(entry(m.from).shown(Field::Composer), "Edited");
    // The untouched identity shows that the edited record was written under its own number and not
    // mixed with the entry arrived at.
    EXPECT_EQ(entry(m.from).shown(Field::Identity), "CD " + std::to_string(m.from));
}

// Buttons and keys for the same move share one expectation. All rows start on entry 3 of 5, away
// from both ends, and New appends after the last entry, not after the current one: 6 of 6.
INSTANTIATE_TEST_SUITE_P(Commands, Moves,
    ::testing::Values(Move{"First", 3, "click CmdFirst", 1, 5}, Move{"Last", 3, "click CmdLast", 5, 5},
                      Move{"NextButton", 3, "click cmdNext", 4, 5}, Move{"NextF2", 3, "key F2", 4, 5},
                      Move{"NextAltRight", 3, "key Alt+Right", 4, 5}, Move{"NextAltPageDown", 3, "key Alt+PageDown", 4, 5},
                      Move{"PreviousButton", 3, "click cmdPrevious", 2, 5}, Move{"PreviousF1", 3, "key F1", 2, 5},
                      Move{"PreviousAltLeft", 3, "key Alt+Left", 2, 5}, Move{"PreviousAltPageUp", 3, "key Alt+PageUp", 2, 5},
                      Move{"NewButton", 3, "click cmdNew", 6, 6}, Move{"NewF12", 3, "key F12", 6, 6}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refusal {
    const char* name;
    int at;
    const char* action;
    const char* text;
};

class Refusals : public Browsing, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, BeepWarnAndKeepTheEditsUnsaved)
{
    const Refusal& c = GetParam();
    writeCatalog(numbered(5));
    auto r = run(goTo(c.at) + "set txtOno \"Edited\"\n" + c.action + "\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto b = boxes(r);
    ASSERT_EQ(b.size(), 3u) << r.transcript;
    EXPECT_EQ(b[1], "beep");
    EXPECT_EQ(b[2], msg("warning", c.text));
    EXPECT_TRUE(r.has(stateLine(c.at, 5)));
    EXPECT_TRUE(r.has(boxLine("txtOno", "Edited")));
    EXPECT_EQ(entry(c.at).shown(Field::Composer), "Composer " + std::to_string(c.at));
}

INSTANTIATE_TEST_SUITE_P(Ends, Refusals,
    ::testing::Values(Refusal{"NextOnLast", 5, "click cmdNext", "Last Opus Number Reached"},
                      Refusal{"AltRightOnLast", 5, "key Alt+Right", "Last Opus Number Reached"},
                      Refusal{"F2OnLast", 5, "key F2", "Last Opus Number Reached"},
                      Refusal{"PreviousOnFirst", 1, "click cmdPrevious", "First Opus Number Reached"},
                      Refusal{"AltPageUpOnFirst", 1, "key Alt+PageUp", "First Opus Number Reached"},
                      Refusal{"F1OnFirst", 1, "key F1", "First Opus Number Reached"}),
    [](const auto& info) { return std::string(info.param.name); });

struct GoTo {
    const char* name;
    std::vector<std::string> answers; // typed in turn
    std::vector<std::string> boxes;   // after the first prompt
    int shown;                        // entry on screen afterwards
    bool editsKept;                   // the entry was not shown again
};

class GoTos : public Browsing, public ::testing::WithParamInterface<GoTo> {};

// Starts on entry 7 of 120 with an unsaved edit; go-to never saves.
TEST_P(GoTos, ReadTheAnswerAndDropUnsavedEdits)
{
    const GoTo& c = GetParam();
    writeCatalog(numbered(120));
    std::string scenario = goTo(7) + "set txtOno \"Edited\"\n";
    // An answer below the range or not a number opens the prompt again, so a row must supply
    // enough answers to end the dialog. An empty answer ends it.
    for (const auto& a : c.answers)
        scenario += "type \"" + a + "\"\n";
    scenario += "key F4\nstate\n";
    auto r = run(scenario);
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto b = boxes(r);
    ASSERT_GE(b.size(), 1u);
    // The first box is the prompt that led to entry 7, which the rows do not list.
    b.erase(b.begin());
    EXPECT_EQ(b, c.boxes) << r.transcript;
    EXPECT_TRUE(r.has(stateLine(c.shown, 120))) << r.transcript;
    // Showing an entry again replaces the edit by the stored composer. For NotFound the screen
    // stays on 7 but reads "Composer 7"; for Nothing it still reads "Edited".
    EXPECT_TRUE(r.has(boxLine("txtOno", c.editsKept ? "Edited" : "Composer " + std::to_string(c.shown))))
        << r.transcript;
    EXPECT_EQ(entry(7).shown(Field::Composer), "Composer 7");
}

const std::string Range = "Please type a number between 1 and  120";

// Halves go to the even neighbour: 2.5 shows 2 and 3.5 shows 4. Zero, negative and non-numeric
// answers bring the range message and a second prompt, while 500 gives "Not Found" and shows the
// current entry again. 120.4 is not rounded down to fit the 120 entries, and its message repeats
// the answer as typed, leading blank included. 99999999999 ends the prompt without a message and
// leaves the edit alone.
INSTANTIATE_TEST_SUITE_P(Answers, GoTos,
    ::testing::Values(
        GoTo{"HalfDown", {"2.5"}, {goToInput("2.5")}, 2, false},
        GoTo{"HalfUp", {"3.5"}, {goToInput("3.5")}, 4, false},
        GoTo{"Blanks", {" 7 "}, {goToInput(" 7 ")}, 7, false},
        GoTo{"Last", {"120"}, {goToInput("120")}, 120, false},
        GoTo{"NotANumber", {"abc", ""}, {goToInput("abc"), msg("information", Range), goToInput("")}, 7, true},
        GoTo{"Zero", {"0", "12"}, {goToInput("0"), msg("information", Range), goToInput("12")}, 12, false},
        GoTo{"Negative", {"-3", ""}, {goToInput("-3"), msg("information", Range), goToInput("")}, 7, true},
        GoTo{"Hexadecimal", {"&H10", ""}, {goToInput("&H10"), msg("information", Range), goToInput("")}, 7, true},
        GoTo{"NotFound", {"500"}, {goToInput("500"), msg("information", "Opus Number 500 was Not Found")}, 7, false},
        GoTo{"NotFoundAsTyped", {" 120.4"}, {goToInput(" 120.4"), msg("information", "Opus Number  120.4 was Not Found")}, 7, false},
        GoTo{"TooLarge", {"99999999999"}, {goToInput("99999999999")}, 7, true},
        GoTo{"Nothing", {""}, {goToInput("")}, 7, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Browsing, SaveSaysWhichEntryWasSaved)
{
    writeCatalog(numbered(12));
    // The button saves the composer and F3 then saves the title, so the second save must also keep
    // what the first one wrote.
    auto r = run(goTo(12) + "set txtOno \"Edited\"\nclick cmdCorrect\nset txtTitlos \"Again\"\nkey F3\n");
    auto b = boxes(r);
    ASSERT_EQ(b.size(), 3u) << r.transcript;
    EXPECT_EQ(b[1], msg("information", "Opus Number  12 was Saved"));
    EXPECT_EQ(b[2], b[1]);
    EXPECT_EQ(entry(12).shown(Field::Composer), "Edited");
    EXPECT_EQ(entry(12).shown(Field::Title), "Again");
}

TEST_F(Browsing, NewWritesTheEntryAtOnceAndPutsTheFocusInIdentity)
{
    writeCatalog(numbered(3));
    auto r = run("click cmdNew\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    int shown = r.find(caption(4, 4));
    ASSERT_GE(shown, 0) << r.transcript;
    // The focus line must directly follow the caption line, which fixes the order: the entry is
    // shown first, then the identity box gets the focus.
    EXPECT_EQ(r.lines.at(shown + 1), "focus frmIstoriki.txtEpo");
    EXPECT_TRUE(r.has(boxLine("txtEpo", "No")));
    // A record takes 455 bytes, so a size of four records means the new entry reached the disk
    // without a save command.
    EXPECT_EQ(fs::file_size(m_dir / "Melodrion.dat"), 4u * 455);
    melodrion::CatalogRecord expected;
    expected.makeNew();
    EXPECT_EQ(entry(4), expected);
}

struct DeleteCase {
    const char* name;
    const char* answer;
    bool deleted;
};

class Deletes : public Browsing, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(Deletes, AskWithNoAsTheDefault)
{
    const auto& c = GetParam();
    writeCatalog(numbered(12));
    auto r = run(goTo(12) + "set txtOno \"Edited\"\npress " + c.answer + "\nkey Shift+Del\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto b = boxes(r);
    ASSERT_EQ(b.size(), 2u) << r.transcript;
    EXPECT_EQ(b[1], msg("question", "Do you wish to Delete Opus Number 12 ;", c.answer, "YesNo", 2));
    EXPECT_TRUE(r.has(stateLine(12, 12)));
    // Deleting overwrites the record where it stands. Entry 12 keeps its number, and both the
    // count and the file size stay at 12 records.
    melodrion::CatalogRecord deleted;
    deleted.makeDeleted();
    if (c.deleted) {
        EXPECT_EQ(entry(12), deleted);
        EXPECT_TRUE(r.has(boxLine("txtEpo", "~~~")));
        EXPECT_TRUE(r.has(boxLine("txtOno", "")));
    } else {
        EXPECT_EQ(entry(12).shown(Field::Composer), "Composer 12");
        EXPECT_TRUE(r.has(boxLine("txtOno", "Edited")));
    }
    EXPECT_EQ(fs::file_size(m_dir / "Melodrion.dat"), 12u * 455);
}

INSTANTIATE_TEST_SUITE_P(Answers, Deletes,
                         ::testing::Values(DeleteCase{"Yes", "Yes", true}, DeleteCase{"No", "No", false}),
                         [](const auto& info) { return std::string(info.param.name); });

std::string expandLines(bool expanded)
{
    return Box + "Command5 text=\"\" visible=1 enabled=1 caption=\"" + (expanded ? "SHR&INK" : "EX&PAND") + "\"";
}

// Reads the control lines of a single state, from the given index up to the next state line, and
// counts the pictures with the wanted visibility. Both must agree to reach 2, so a picture without
// a line gives false as well.
bool picturesShown(const ScriptRun& r, size_t from, bool shown)
{
    int n = 0;
    for (size_t i = from; i < r.lines.size() && r.lines[i].rfind("state ", 0) != 0; ++i)
        for (const char* p : {"Picture1", "Picture2"})
            if (r.lines[i].rfind(Box + p + " ", 0) == 0)
                n += r.lines[i].find(std::string(" visible=") + (shown ? "1" : "0")) != std::string::npos;
    return n == 2;
}

// The state after each click: the height, the caption and the two pictures.
void expectViews(const ScriptRun& r, const std::vector<bool>& expanded)
{
    auto states = r.starting("state frmIstoriki ");
    ASSERT_EQ(states.size(), expanded.size()) << r.transcript;
    // Two states can have the same text, as the two shrunk views of the reload test do. Moving on
    // past each hit keeps the second search from finding the first state again.
    int from = 0;
    for (size_t k = 0; k < expanded.size(); ++k) {
        from = r.find(states[k], from);
        EXPECT_NE(states[k].find(expanded[k] ? "height=9200" : "height=5500"), std::string::npos) << k;
        EXPECT_TRUE(picturesShown(r, from + 1, expanded[k])) << k;
        ++from;
    }
}

TEST_F(Browsing, ExpandTwiceReturnsToTheShrunkView)
{
    writeCatalog(numbered(2));
    auto r = run("click Command5\nstate\nclick Command5\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    expectViews(r, {true, false});
    EXPECT_EQ(r.starting(expandLines(true)).size(), 1u);
    EXPECT_EQ(r.starting(expandLines(false)).size(), 1u);
    EXPECT_TRUE(r.has(stateLine(1, 2, 11250, 9200)));
}

// A reload through the splash window: the load shrinks the view, the flag stays expanded.
TEST_F(Browsing, AfterAReloadWhileExpandedTheFirstClickShrinksAndTheSecondExpands)
{
    writeCatalog(numbered(2));
    auto r = run("click Command5\nclick Picture1\nclose frmIstoriki\nwait 1.5\nstate frmIstoriki\n"
                 "click Command5\nstate\nclick Command5\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_EQ(r.starting("load frmIstoriki").size(), 2u) << r.transcript;
    // The load shows the shrunk view, the first click shrinks again because the flag still says
    // expanded, and the second click expands.
    expectViews(r, {false, false, true});
}

} // namespace
