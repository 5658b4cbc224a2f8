/*
 * Runs scripts against the record window to pin down what picking from a lookup list, or adding to
 * one, does to the current record and to the list's text file. A test builds a script, run carries
 * it out and returns a transcript, and the checks read that transcript and the files left behind.
 * A table covers the picks, while single tests cover saving, the add buttons and how a list file
 * is split into items. Runs within one test share the working directory, so a second run starts
 * from what the first one wrote.
 */
#include "harness.h"

#include <filesystem>

using namespace melodrion::testing;
using melodrion::Field;
namespace fs = std::filesystem;

namespace {

class LookupLists : public ScenarioTest {
protected:
    void SetUp() override
    {
        ScenarioTest::SetUp();
        // Record 1, the one these tests look at, has nothing but its identity, so a pick meets an
        // empty box unless the script types into it first.
        writeCatalog({{"CD 1", "", "", "", "", ""}, {"CD 2", "Brahms", "", "", "", ""}});
    }
};

// One row of the pick table. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores and must differ from the other rows' names.
struct Pick {
    const char* name;
    const char* box;      // the box typed into first, or empty
    const char* typed;    // what was typed there
    const char* list;
    const char* item;
    Field field;
    const char* stored;   // the field as stored afterwards, trailing blanks dropped
};

class Picks : public LookupLists, public ::testing::WithParamInterface<Pick> {};

} // namespace

// The script has no save command, so the expected text can reach the stored record only if the
// pick itself writes it.
TEST_P(Picks, FillOrAppendAndSaveAtOnce)
{
    const Pick& p = GetParam();
    std::string scenario;
    // The first character is tested, so a row without typing must give "" and not a null pointer;
    // the pick then meets the empty box.
    if (*p.box)
        scenario += std::string("set ") + p.box + " \"" + p.typed + "\"\n";
    scenario += std::string("select ") + p.list + " \"" + p.item + "\"\nstate\n";
    auto r = run(scenario);
    ASSERT_EQ(r.status, 0) << r.transcript;
    std::string stored(entry(1).field(p.field));
    // Only blanks at the end go; leading ones count, as the soloist row expects two. If the field
    // is all blanks, find_last_not_of gives npos, npos + 1 wraps to 0 and the whole string is
    // erased.
    stored.erase(stored.find_last_not_of(' ') + 1);
    EXPECT_EQ(stored, p.stored);
    // The list's edit field is empty after every pick.
    EXPECT_EQ(r.starting(std::string("control frmIstoriki.") + p.list + " text=\"\"").size(), 1u) << r.transcript;
}

// The separator depends on the field: two blanks for orchestra and soloists, one for the title. In
// the width row 58 typed characters, one blank and one letter make 60, and the rest of the item is
// cut off. The Greek row expects 11 bytes for 11 letters, where UTF-8 would take 22.
INSTANTIATE_TEST_SUITE_P(
    Lists, Picks,
    ::testing::Values(
        Pick{"OrchestraIntoEmpty", "", "", "Combo4", "Wiener Philharmoniker", Field::Orchestra, "Wiener Philharmoniker"},
        Pick{"OrchestraAppendsWithTwoBlanks", "txtAlloi", "Karajan", "Combo4", "Wiener Philharmoniker",
             Field::Orchestra, "Karajan  Wiener Philharmoniker"},
        Pick{"ConductorAppends", "txtAlloi", "Berliner", "Combo2", "Abbado", Field::Orchestra, "Berliner  Abbado"},
        Pick{"TitleAppendsWithOneBlank", "txtTitlos", "Mass", "Combo3", "Requiem", Field::Title, "Mass Requiem"},
        Pick{"ComposerFillsAnEmptyBox", "", "", "Combo1", "Mozart", Field::Composer, "Mozart"},
        Pick{"SoloistIntoEmptyKeepsTheSeparator", "", "", "Combo6", "Argerich", Field::Soloists, "  Argerich"},
        Pick{"VocalAppends", "txtEkdot", "Kirkby", "Combo8", "Callas", Field::Soloists, "Kirkby  Callas"},
        Pick{"LabelFillsCover", "", "", "Combo9", "Decca", Field::Cover, "Decca"},
        Pick{"GreekConductor", "", "", "Combo2", "Μητρόπουλος", Field::Orchestra, "\xCC\xE7\xF4\xF1\xFC\xF0\xEF\xF5\xEB\xEF\xF2"},
        Pick{"CutAtTheFieldWidth", "txtTitlos", "Symphony No. 9 in D minor Choral Op. 125 for orchestra and",
             "Combo3", "Requiem", Field::Title, "Symphony No. 9 in D minor Choral Op. 125 for orchestra and R"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookupLists, APickSavesTheOtherBoxesToo)
{
    // The cover is typed but no command saves it; it gets into the file because a pick writes the
    // whole record.
    auto r = run("set txtSp \"typed cover\"\nselect Combo4 \"Wiener Philharmoniker\"\n");
    EXPECT_EQ(entry(1).shown(Field::Cover), "typed cover");
    EXPECT_EQ(entry(1).shown(Field::Orchestra), "Wiener Philharmoniker");
}

// The composer box takes one name only, so nothing is appended. The typed cover shows that the
// refused pick skips the save as well, and the list's edit field is still emptied.
TEST_F(LookupLists, AComposerPickOnAFilledBoxChangesAndSavesNothing)
{
    writeCatalog({{"CD 1", "Brahms", "", "", "", ""}});
    auto before = readFile("Melodrion.dat");
    auto r = run("set txtSp \"not saved\"\nselect Combo1 \"Mozart\"\nstate\n");
    EXPECT_EQ(readFile("Melodrion.dat"), before);
    EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"Brahms\" visible=1 enabled=1"));
    EXPECT_TRUE(r.has("control frmIstoriki.Combo1 text=\"\" visible=1 enabled=1 items=5"));
}

TEST_F(LookupLists, TwoSoloistsInTurnShowWithTwoBlanksBetween)
{
    // The first pick on an empty box stores two leading blanks, yet the box shows none of them,
    // only the two between the names.
    auto r = run("select Combo6 \"Argerich\"\nselect Combo7 \"Zimerman\"\nstate\n");
    EXPECT_TRUE(r.has("control frmIstoriki.txtEkdot text=\"Argerich  Zimerman\" visible=1 enabled=1"));
}

// The accented letters become plain ones in the message, the list and the file alike. The list
// grows from 5 items to 6.
TEST_F(LookupLists, AddAppendsTheLineAddsTheItemAndSaysSo)
{
    auto r = run("set Combo1 \"Dvořák\"\nclick Command1\nstate\n");
    EXPECT_TRUE(r.has("message title=\"Melodrion 5.0x64\" icon=information buttons=OK default=1 "
                      "text=\"Composer <Dvorak> has been added to the list\" -> OK"));
    EXPECT_TRUE(r.has("control frmIstoriki.Combo1 text=\"Dvorak\" visible=1 enabled=1 items=6"));
    auto file = readFile("Composers.txt");
    // The last 8 bytes are the six letters plus CR and LF, so the new line goes at the end of the
    // file and is closed.
    EXPECT_EQ(file.substr(file.size() - 8), "Dvorak\r\n");
}

// Nothing is typed, so each list still shows its heading, and the heading is what gets added. That
// makes the text in the message tell which list a button belongs to, even for the two soloist
// lists with the same wording.
TEST_F(LookupLists, AddMessagesNameTheirList)
{
    const std::pair<const char*, const char*> lists[] = {
        {"Command2", "Conductor <"}, {"Command3", "Title text <"}, {"Command4", "Orchestra <"},
        {"Command6", "Soloist <"},   {"Command7", "Soloist <"},    {"Command8", "Vocal/Choir <"},
        {"Command9", "Label <"}};
    std::string scenario;
    for (auto [button, head] : lists)
        scenario += std::string("click ") + button + "\n";
    auto r = run(scenario);
    auto messages = r.starting("message ");
    ASSERT_EQ(messages.size(), 7u);
    // Matched with lists by position, so both arrays must keep the same order and length.
    const char* shown[] = {"CONDUCTORS", "OPUS TITLE", "ORCHESTRAS", "SOLOISTS  A - K", "SOLOISTS  L - Z",
                           "VOCAL-CHOIR", "LABELS"};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NE(messages[i].find(std::string(lists[i].second) + shown[i] + "> has been added to the list"),
                  std::string::npos)
            << messages[i];
}

// A pick empties the list's edit field and the add button takes that field as it is, so the file
// gains just a line end.
TEST_F(LookupLists, AddRightAfterAPickWritesAnEmptyLine)
{
    auto before = readFile("Orchestras.txt");
    auto r = run("select Combo4 \"Wiener Philharmoniker\"\nclick Command4\n");
    EXPECT_TRUE(r.has("message title=\"Melodrion 5.0x64\" icon=information buttons=OK default=1 "
                      "text=\"Orchestra <> has been added to the list\" -> OK"));
    EXPECT_EQ(readFile("Orchestras.txt"), before + "\r\n");
}

// The list starts with 3 items. The add puts the whole text in as one, giving 4, but the file line
// has no quotes, so the next start splits it at the comma and loads 5.
TEST_F(LookupLists, ANameWithACommaIsOneItemNowAndTwoAfterTheNextStart)
{
    auto r = run("set Combo9 \"Naxos, Marco Polo\"\nclick Command9\nstate\n");
    EXPECT_TRUE(r.has("control frmIstoriki.Combo9 text=\"Naxos, Marco Polo\" visible=1 enabled=1 items=4"));
    r = run("state\n");
    EXPECT_TRUE(r.has("control frmIstoriki.Combo9 text=\"LABELS\" visible=1 enabled=1 items=5"));
}

TEST_F(LookupLists, AListFileWithoutAFinalLineEndAndWithQuotesLoadsEveryItem)
{
    // Quotes keep a comma inside an item, while a comma outside them starts a new one: one item,
    // then two on the second line, then one without a line end, 4 in all.
    writeFile("Labels.txt", "  DG\r\n\"Naxos, Marco Polo\",EMI\r\nDecca");
    auto r = run("state\n");
    EXPECT_TRUE(r.has("control frmIstoriki.Combo9 text=\"LABELS\" visible=1 enabled=1 items=4"));
}

TEST_F(LookupLists, AListFileThatCannotBeWrittenLeavesTheListAsItWasAndSaysSo)
{
    // A list file at the file-size limit loads, but cannot grow.
    writeFile("Labels.txt", "DG\r\n" + std::string(1018, 'x') + "\r\n");
    // The limit is set in the shell command before the program and holds for this run only, not
    // for the test's own writeFile.
    auto r = run("set Combo9 \"Chandos\"\nclick Command9\nstate\n", "ulimit -f 1 &&");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto messages = r.starting("message ");
    ASSERT_EQ(messages.size(), 1u) << r.transcript;
    EXPECT_NE(messages[0].find("icon=error"), std::string::npos);
    EXPECT_NE(messages[0].find("The list file Labels.txt could not be written"), std::string::npos) << messages[0];
    // Still 2 items: the new one is not in the list when the write fails, but the typed text stays
    // in the edit field.
    EXPECT_TRUE(r.has("control frmIstoriki.Combo9 text=\"Chandos\" visible=1 enabled=1 items=2"));
    EXPECT_EQ(readFile("Labels.txt").size(), 1024u);
}
