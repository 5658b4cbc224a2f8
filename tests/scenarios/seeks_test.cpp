/*
 * Runs scripted searches that ask for two or three texts and match each text against one field of
 * a catalogue entry, then checks the lines the program writes. A table describes every search by
 * its menu, key, input boxes and messages, and the parameterized tests run over each row. Small
 * helpers build the typed answers and the expected lines from the same row, so a row is the one
 * place to change when a search changes. The catalogue marks each field of entry 2 with its own
 * prefix, which lets a test tell in which field a text was looked for. A last test with its own
 * catalogue follows a search past a match to its end.
 */
#include "harness.h"

#include <string>
#include <vector>

using namespace melodrion::testing;

namespace {

// Entry 2 holds a marker in every field; entries 1 and 3 hold none.
const std::vector<Entry> Catalog = {
    {"CD 1", "Brahms", "Symphony 1", "BPO", "Zimerman", "DG 1"},
    {"CD 1042 Xid", "Xco J.S. Bach", "Xti Mass", "Xor Taverner", "Xso Kirkby", "Xcv Hyperion"},
    {"LP 17", "Brahms", "Symphony 3", "BPO", "", "EMI"},
};

// One input box of a search. Prompt and title are compared whole with the line the program writes,
// so spacing and punctuation count.
struct Box {
    const char* prompt;
    const char* title;
    const char* marker; // the marker of the field the box's text is looked for in
};

// One search and what it is expected to say. The order of the boxes carries the row: it is the
// order in which texts are typed, boxes are expected and placeholders are numbered.
struct SeekCase {
    const char* name;
    // The menu and the key are two ways to the same search. The test for no match uses the key and
    // the other parameterized tests click the menu, so a row is covered by both.
    const char* menu;
    const char* key;
    std::vector<Box> boxes;
    // Expected as soon as one box is left empty, whichever box it is.
    const char* refusal;
    // It needs one placeholder for each box: notFound() replaces at the position it finds, and
    // std::string::replace throws when there is none.
    const char* notFound; // %1, %2, %3: the texts typed
};

// A new row is picked up by every parameterized test without further code. Its name becomes part
// of the test's name, so it must be unique and made of letters, digits or underscores.
const SeekCase Seeks[] = {
    {"ComposerTitle", "mnuAuthorTitle", "Ctrl+F6",
     {{"Search for Composer and:", "Melodrion 5.0x64: Search for Composer and Title", "Xco"},
      {"and Title:", "Melodrion 5.0x64: Search for Title and Composer", "Xti"}},
     "Please type both the name of the Composer and the Title text", "Composer %1 and Title Text %2 were Not Found"},
    {"TitleOrchestra", "mnuTitleAlloi", "Ctrl+F7",
     {{"Search for Title and:", "Melodrion 5.0x64: Search for Title and Orchestra", "Xti"},
      {"and Orchestra/Conductor:", "Melodrion 5.0x64: Search for Orchestra and Title", "Xor"}},
     "Please type both Title text and the Orchestra/Conductor", "Title Text %1 and Orchestra/Conductor %2 were Not Found"},
    {"OrchestraSoloists", "mnuAlloiEkdot", "Ctrl+F8",
     {{"Search for Orchestra/Conductor and:", "Melodrion 5.0x64: Search for Orchestra and Soloist", "Xor"},
      {"and Soloist:", "Melodrion 5.0x64: Search for Soloist and Orchestra", "Xso"}},
     "Please type both Orchestra/Conductor and Soloist Names", "Orchestra/Conductor %1 and Soloist %2 were Not Found"},
    {"TitleSoloists", "mnuTitleEkdot", "Ctrl+F9",
     {{"Search for Title and:", "Melodrion 5.0x64: Search for Title and Soloist", "Xti"},
      {"and Soloist:", "Melodrion 5.0x64: Search for Soloist and Title", "Xso"}},
     "Please type both Title Text and the Name of the Soloist", "Text Title %1 and Soloist %2 were Not Found"},
    {"ComposerOrchestra", "mnuAuthorAlloi", "Ctrl+F11",
     {{"Search for Composer and:", "Melodrion 5.0x64: Search for Composer and Orchestra", "Xco"},
      {"and Orchestra/Conductor:", "Melodrion 5.0x64: Search for Orchestra and Composer", "Xor"}},
     "Please type both the Composer and Orchestra/Conductor Names", "Composer %1 and Orchestra/Conductor %2 were Not Found"},
    {"ComposerSoloists", "mnuAuthorEkdot", "Ctrl+F12",
     {{"Search for Composer and:", "Melodrion 5.0x64: Search for Composer and Soloist", "Xco"},
      {"and Soloist:", "Melodrion 5.0x64: Search for Soloist and Composer", "Xso"}},
     "Please type both Composer and Soloist Names", "Composer %1 and Soloist %2 were Not Found"},
    {"ComposerIdentity", "mnuIDComposer", "Ctrl+Shift+F6",
     {{"Search for Composer and:", "Melodrion 5.0x64: Search Composer, Identity", "Xco"},
      {"and Identity text:", "Melodrion 5.0x64: Search Identity, Composer", "Xid"}},
     "Please type both the name of the Composer and the Identity text", "Composer %1 and Identity Text %2 were Not Found"},
    {"TitleIdentity", "mnuIDtitle", "Ctrl+Shift+F7",
     {{"Search for Title and:", "Melodrion 5.0x64: Search Title and Identity", "Xti"},
      {"and Identity text:", "Melodrion 5.0x64: Search Identity and Title", "Xid"}},
     "Please type both Title text and Identity text", "Title Text %1 and Identity text %2 were Not Found"},
    {"OrchestraIdentity", "mnuIDorchestra", "Ctrl+Shift+F8",
     {{"Search for Orchestra/Conductor and:", "Melodrion 5.0x64: Search Orchestra and Identity", "Xor"},
      {"and Identity text:", "Melodrion 5.0x64: Search Identity and Orchestra", "Xid"}},
     "Please type both Orchestra/Conductor Names and  Identity text",
     "Orchestra/Conductor %1 and Identity text %2 were Not Found"},
    {"SoloistsIdentity", "mnuIDsoloists", "Ctrl+Shift+F9",
     {{"Soloist:", "Melodrion 5.0x64: Search Soloist and Identity", "Xso"},
      {"and Identity text:", "Melodrion 5.0x64: Search Identity and Soloist", "Xid"}},
     "Please type both Soloist Names and Identity text", "Soloist %1 Identity text %2 were Not Found"},
    {"CoverIdentity", "mnuIDcover", "Ctrl+Shift+F11",
     {{"Cover text:", "Melodrion 5.0x64: Search Cover and Identity", "Xcv"},
      {"and Identity text:", "Melodrion 5.0x64: Search Identity and Cover", "Xid"}},
     "Please type both Cover text and Identity text", "Cover text %1 Identity text %2 were Not Found"},
    {"ComposerTitleIdentity", "mnuIDComposerTitle", "Ctrl+Shift+F1",
     {{"Search for Composer and:", "Melodrion 5.0x64: Search Composer, Title, Id.", "Xco"},
      {"and Title:", "Melodrion 5.0x64: Search Title, Composer, Id.", "Xti"},
      {"and Identity text:", "Melodrion 5.0x64: Search Id., Composer, Title", "Xid"}},
     "Please type the name of the Composer and the Title text and the Identity text.",
     "Composer %1 and Title Text %2 and Identity Text %3 were Not Found"},
    {"ComposerOrchestraIdentity", "mnuIDComposerOrchestra", "Ctrl+Shift+F2",
     {{"Search for Composer and:", "Melodrion 5.0x64: Search Composer, Orchestra, Id.", "Xco"},
      {"and Orchestra/Conductor", "Melodrion 5.0x64: Search Orchestra, Composer, Id.", "Xor"},
      {"and Identity text:", "Melodrion 5.0x64: Search Id., Composer, Orchestra", "Xid"}},
     "Please type the name of the Composer and the Orchestra/Conductor and the Identity text.",
     "Composer %1 and Orchestra/Conductor %2 and Identity Text %3 were Not Found"},
    {"ComposerSoloistIdentity", "mnuIDComposerSoloist", "Ctrl+Shift+F3",
     {{"Search for Composer and:", "Melodrion 5.0x64: Search Composer, Soloist, Id.", "Xco"},
      {"and Soloist:", "Melodrion 5.0x64: Search Soloist, Composer, Id.", "Xso"},
      {"and Identity text:", "Melodrion 5.0x64: Search Id., Composer, Soloist", "Xid"}},
     "Please type the name of the Composer and the name of the Soloist and the Identity text.",
     "Composer %1 and Soloist %2 and Identity Text %3 were Not Found"},
    {"ComposerCoverIdentity", "mnuIDComposerCover", "Ctrl+Shift+F4",
     {{"Search for Composer and:", "Melodrion 5.0x64: Search Composer, Cover, Id.", "Xco"},
      {"and Cover text:", "Melodrion 5.0x64: Search Cover, Composer, Id.", "Xcv"},
      {"and Identity text:", "Melodrion 5.0x64: Search Id., Composer, Cover", "Xid"}},
     "Please type the name of the Composer, the Cover text and the Identity text",
     "Composer %1 and Cover text %2 and Identity Text %3 were Not Found"},
};

// Builds the line expected for a box answered with the typed text. The text goes in unescaped, so
// a test text must not hold quotes.
std::string inputLine(const Box& b, const std::string& typed)
{
    return "input title=\"" + std::string(b.title) + "\" prompt=\"" + b.prompt + "\" -> \"" + typed + "\"";
}

// Builds the message expected when no entry matches. The texts "Nothing" and "Nowhere" turn
// "Composer %1 and Title Text %2 were Not Found" into "Composer Nothing and Title Text Nowhere
// were Not Found".
std::string notFound(const SeekCase& c, const std::vector<std::string>& texts)
{
    std::string t = c.notFound;
    // Text 0 replaces %1, text 1 replaces %2. The length of 2 covers the percent sign and one
    // digit, which is enough for up to nine boxes.
    for (size_t i = 0; i < texts.size(); ++i)
        t.replace(t.find("%" + std::to_string(i + 1)), 2, texts[i]);
    return "message title=\"Melodrion 5.0x64\" icon=information buttons=OK default=1 text=\"" + t + "\" -> OK";
}

// Gives the script lines that answer the input boxes, one per text. The tests put them before the
// command that opens the boxes, in box order. An empty text still gives a line, so that its box is
// answered with nothing and the later answers stay with their own boxes.
std::string typing(const std::vector<std::string>& texts)
{
    std::string s;
    for (const auto& t : texts)
        s += "type \"" + t + "\"\n";
    return s;
}

// Gives each test a row of the table and a freshly written catalogue of three entries.
class Seek : public ScenarioTest, public ::testing::WithParamInterface<SeekCase> {
protected:
    void SetUp() override
    {
        ScenarioTest::SetUp();
        writeCatalog(Catalog);
    }
    // Returns the texts to type, one per box. With no rotation each box gets the marker of its own
    // field. With a rotation of 1 each box gets the marker of the next one and the last wraps to
    // the first: Xco, Xti, Xid become Xti, Xid, Xco, and two boxes simply swap.
    std::vector<std::string> markers(size_t rotate = 0) const
    {
        const auto& boxes = GetParam().boxes;
        std::vector<std::string> m;
        for (size_t i = 0; i < boxes.size(); ++i)
            m.push_back(boxes[(i + rotate) % boxes.size()].marker);
        return m;
    }
    // The run's lines from its first input box on.
    std::vector<std::string> fromFirstBox(const ScriptRun& r) const
    {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a test for the prefix.
        for (size_t i = 0; i < r.lines.size(); ++i)
            if (r.lines[i].rfind("input ", 0) == 0)
                return {r.lines.begin() + static_cast<long>(i), r.lines.end()};
        // No box was shown. The empty result then fails the caller's size check instead of being
        // read.
        return {};
    }
};

} // namespace

// Leaves each box empty in turn. An empty answer must not cut the questions short: the remaining
// boxes still appear, and the refusal comes after the last of them.
TEST_P(Seek, EveryBoxIsShownAfterAnEmptyOneAndThenTheRefusal)
{
    const SeekCase& c = GetParam();
    for (size_t empty = 0; empty < c.boxes.size(); ++empty) {
        std::vector<std::string> texts = markers();
        // For the first row with the second box empty, the answers are "Xco" and "", and both
        // boxes are expected with exactly these answers.
        texts[empty] = "";
        // The text set in the window before the search is what the last check looks for, to show
        // that a refused search leaves unsaved typing alone.
        auto r = run("set txtOno \"typed\"\n" + typing(texts) + "click " + c.menu + "\nstate\n");
        ASSERT_EQ(r.status, 0) << r.transcript;
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.boxes.size(); ++i)
            expected.push_back(inputLine(c.boxes[i], texts[i]));
        expected.push_back("message title=\"Melodrion 5.0x64\" icon=warning buttons=OK default=1 text=\"" +
                           std::string(c.refusal) + "\" -> OK");
        auto lines = fromFirstBox(r);
        // Strictly greater, because the line after the refusal is read too. It also keeps the
        // iterator range below inside the vector.
        ASSERT_GT(lines.size(), expected.size()) << r.transcript;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected)
            << "empty box " << empty + 1;
        // No scan, and the window keeps what it shows.
        EXPECT_EQ(lines[expected.size()], "state frmIstoriki caption=\"Melodrion 5.0x64 - My Music Collection - Opus No:  "
                                          "1  of  3\" width=11250 height=5500");
        EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"typed\" visible=1 enabled=1"));
    }
}

// Types texts that no entry holds and starts the search by its key.
TEST_P(Seek, NoMatchJoinsTheTextsInTheirOrder)
{
    const SeekCase& c = GetParam();
    std::vector<std::string> texts = {"Nothing", "Nowhere", "Never"};
    // Cuts the list to the number of boxes. A row with more than three boxes would need more texts
    // here, since resize would fill up with empty ones and lead to the refusal.
    texts.resize(c.boxes.size());
    auto r = run(typing(texts) + "key " + c.key + "\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    // Guards the index below: the size is unsigned, and subtracting 2 from a smaller one would
    // wrap around.
    ASSERT_GE(r.lines.size(), 2u);
    // The message comes just before the last line, and the caption after it shows the window at
    // entry 1 of 3.
    EXPECT_EQ(r.lines[r.lines.size() - 2], notFound(c, texts));
    EXPECT_EQ(r.lines.back(), caption(1, 3));
}

// Entry 2 holds all the markers, so the search must stop there and ask whether to print it.
TEST_P(Seek, EveryTextInItsOwnFieldMatches)
{
    const SeekCase& c = GetParam();
    // The answer to the print question is given ahead, like the texts. Cancel ends the search,
    // which leaves the question as the last line.
    auto r = run(typing(markers()) + "press Cancel\nclick " + c.menu + "\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_EQ(r.lines.back(), "message title=\"Melodrion 5.0x64\" icon=question buttons=YesNoCancel default=1 "
                              "text=\"Do you Wish to Print Opus Number  2 ;\" -> Cancel");
}

// Each text typed does occur in entry 2, but in the field of another box. A search that looked
// through the whole entry would find it, and one that keeps to the field must not.
TEST_P(Seek, TextsInEachOthersFieldsDoNotMatch)
{
    const SeekCase& c = GetParam();
    // For composer and title this types "Xti" into the composer box and "Xco" into the title box.
    auto texts = markers(1);
    auto r = run(typing(texts) + "click " + c.menu + "\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(notFound(c, texts))) << r.transcript;
}

// One text that fails must be enough to reject an entry even when the others match, which tells a
// search for all texts from a search for any of them.
TEST_P(Seek, AllTextsAreRequiredInOneEntry)
{
    const SeekCase& c = GetParam();
    // Entry 2 holds every marker but the first: a text no entry holds in place of it matches nowhere.
    std::vector<std::string> texts = markers();
    texts[0] = "Xno";
    auto r = run(typing(texts) + "click " + c.menu + "\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(notFound(c, texts))) << r.transcript;
}

// Naming the tests after their rows makes a failure show the search instead of an index.
INSTANTIATE_TEST_SUITE_P(Members, Seek, ::testing::ValuesIn(Seeks),
                         [](const ::testing::TestParamInfo<SeekCase>& i) { return std::string(i.param.name); });

class SeekRun : public ScenarioTest {};

// Both entries match "Bach" but only the second matches "CD", so the search must pass over entry 1
// and ask about entry 2.
TEST_F(SeekRun, ComposerAndIdentityFindsTheCdButNotTheLp)
{
    writeCatalog({{"LP 17", "J.S. Bach", "", "", "", ""}, {"CD 1042", "J.S. Bach", "", "", "", ""}});
    // Answering No makes the search go on past entry 2, where it meets the end of the catalogue.
    auto r = run("type \"Bach\"\ntype \"CD\"\npress No\nkey Ctrl+Shift+F6\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_FALSE(r.has("message title=\"Melodrion 5.0x64\" icon=question buttons=YesNoCancel default=1 "
                       "text=\"Do you Wish to Print Opus Number  1 ;\" -> No"));
    // The last entry matched and answered No: the message at once, and the match shown again.
    int q = r.find("message title=\"Melodrion 5.0x64\" icon=question buttons=YesNoCancel default=1 "
                   "text=\"Do you Wish to Print Opus Number  2 ;\" -> No");
    ASSERT_GE(q, 0) << r.transcript;
    // Exactly one line may follow the question. The exact size rules out a second question or a
    // new caption after the closing message.
    ASSERT_EQ(r.lines.size(), static_cast<size_t>(q) + 2);
    EXPECT_EQ(r.lines[q + 1], "message title=\"Melodrion 5.0x64\" icon=warning buttons=OK default=1 text=\"None Other "
                              "Similar Opus Number Found\" -> OK");
}
