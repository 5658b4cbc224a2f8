/*
 * Drives the searches of the frmMulti window and checks what they ask, list, print and save. A
 * search takes one to three texts, walks the catalogue, lists the entries that hold each text in
 * its field, and asks what to do with a page when eight matches fill it or the catalogue ends. The
 * Member tests run the same scenarios over the table of search commands, using a small catalogue
 * whose markers tell which field matched. The remaining tests use uniform catalogues to look at
 * page limits, result files, printed labels, menu states and read errors.
 */
#include "printed_pages.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace melodrion::testing;
using melodrion::Field;

namespace {

const std::string Dir = "drive_c/Program Files/Melodrion400/";
// The caption without a counter, to which the window returns when a search is over.
const std::string Idle = "caption frmMulti \"Melodrion 5.0x64 - My Music Collection\"";

// Entry 3 holds an X marker in every field, entry 5 (the last) a Y marker: "Xid", "Xco", "Xti",
// "Xor", "Xso", "Xcv".
const std::vector<Entry> Catalog = {
    {"CD 1", "Brahms", "Symphony 1", "BPO", "", "DG 1"},
    {"CD 2", "Brahms", "Symphony 2", "BPO", "", "DG 2"},
    {"LP Xid 3", "Xco J.S. Bach", "Xti Mass", "Xor Taverner", "Xso Kirkby", "Xcv Hyperion"},
    {"CD 4", "Brahms", "Symphony 4", "BPO", "", "DG 4"},
    {"CD 5 Yid", "Yco", "Yti", "Yor", "Yso", "Ycv"},
};

struct Box {
    const char* title; // after "Melodrion 5.0x64: "
    const char* prompt;
    const char* marker; // the field its text is looked for in: id, co, ti, or, so, cv
};

// One row for each search command. The boxes stand in the order in which the program asks, since
// the texts are queued and looked up in that order. The not-found text names its texts as N1, N2
// and N3, which the not-found test types literally.
struct MemberCase {
    const char* menu;
    const char* key;
    std::vector<Box> boxes;
    const char* notFound; // with the texts N1, N2, N3 typed
    const char* refusal;  // nullptr for the one-text members
    const char* label;
    // Set for the two rows where answering Yes to a match at the last entry leaves Print Shown
    // enabled; in the other rows it ends up disabled.
    bool lastMatchYesKeepsPrint = false;
};

const char* CA = "Search for Composer and:";
const char* AI = "and Identity text:";

// The rows are grouped by the number of boxes, one, then two, then three. The marker of a box has
// to be the ending used in Catalog for the field that is searched, because the tests build their
// texts from it: co becomes Xco for entry 3 and Yco for entry 5.
const MemberCase Members[] = {
    {"mnuEpo", "F5", {{"Find Identity", "Find Identity:", "id"}}, "Identity N1 was Not Found", nullptr,
     "Searching for Identity:"},
    {"mnuOno", "F6", {{"Find Composer", "Find Composer:", "co"}}, "Composer N1 was Not Found", nullptr,
     "Searching for Composer:"},
    {"mnuTitlos", "F7", {{"Find Title", "Find Title:", "ti"}}, "Text title N1 was Not Found", nullptr,
     "Searching for Title:"},
    {"mnuAlloi", "F8", {{"Find Orchestra/Conductor", "Find Orchestra/Conductor:", "or"}},
     "Orchestra/Conductor N1 was Not Found", nullptr, "Searching for Orchestra/Conductor:"},
    {"mnuEkdot", "F9", {{"Find Soloist", "Find Soloist:", "so"}}, "Soloist N1 was Not Found", nullptr,
     "Searching for Soloist:"},
    {"mnuCover", "F11", {{"Find Text in Cover", "Find Text in Cover:", "cv"}}, "Cover text N1 was Not Found", nullptr,
     "Searching for Text in Cover:"},
    // Any Name looks in Identity too, although its prompt does not say so.
    {"mnuAnyAuthorTitle", "Shift+F6",
     {{"Find Any Name", "Find Any Name in Composer or Title or Orchestra/Conductor or Soloist Text Box:", "id"}},
     "Name N1 was Not Found", nullptr, "Searching for Any Name:"},

    {"mnuAuthorTitle", "Ctrl+F6",
     {{"Search for Composer and Title", CA, "co"}, {"Search for Title and Composer", "and Title:", "ti"}},
     "Composer N1 and Title text N2 were Not Found", "Please type both the name of the Composer and the Title text",
     "Searching for Composer and Title:"},
    {"mnuTitleAlloi", "Ctrl+F7",
     {{"Search for Title and Orchestra", "Search for Title and:", "ti"},
      {"Search for Orchestra and Title", "and Orchestra/Conductor:", "or"}},
     "Title text N1 and Orchestra/Conductor N2 were Not Found",
     "Please type both the Title text and the Orchestra/Conductor", "Searching for Title and Orchestra/Conductor:"},
    {"mnuAlloiEkdot", "Ctrl+F8",
     {{"Search for Orchestra and Soloist", "Search for Orchestra/Conductor and:", "or"},
      {"Search for Soloist and Orchestra", "and Soloist:", "so"}},
     "Orchestra/Conductor N1 and Soloist N2 were Not Found", "Please type both the Orchestra/Conductor and Soloist Names",
     "Searching for Orchestra/Conductor and Soloist:", true},
    {"mnuTitleEkdot", "Ctrl+F9",
     {{"Search for Title and Soloist", "Search for Title and:", "ti"},
      {"Search for Soloist and Title", "and Soloist:", "so"}},
     "Text title N1 and Soloist N2 were Not Found", "Please type both the Title text and the Name of the Soloist",
     "Searching for Title and Soloist:"},
    {"mnuAuthorAlloi", "Ctrl+F11",
     {{"Search for Composer and Orchestra", CA, "co"},
      {"Search for Orchestra and Composer", "and Orchestra/Conductor:", "or"}},
     "Composer N1 and Orchestra/Conductor N2 were Not Found",
     "Please type both the Composer and Orchestra/Conductor Names", "Searching for Composer and Orchestra/Conductor:",
     true},
    {"mnuAuthorEkdot", "Ctrl+F12",
     {{"Search for Composer and Soloist", CA, "co"}, {"Search for Soloist and Composer", "and Soloist:", "so"}},
     "Composer N1 and Soloist N2 were Not Found", "Please type both Composer and Soloist Names",
     "Searching for Composer and Soloist:"},

    {"mnuIDComposer", "Ctrl+Shift+F6",
     {{"Search Composer and Identity", CA, "co"}, {"Search Identity and Composer", AI, "id"}},
     "Composer N1 and Identity text N2 were Not Found",
     "Please type both the name of the Composer and the Identity text", "Searching for Composer and Identity text:"},
    {"mnuIDtitle", "Ctrl+Shift+F7",
     {{"Search Title and Identity", "Search for Title text and:", "ti"}, {"Search Identity and Title", AI, "id"}},
     "Title text N1 and Identity text N2 were Not Found", "Please type both the Title text and the Identity text",
     "Searching for Title text and Identity text:"},
    {"mnuIDorchestra", "Ctrl+Shift+F8",
     {{"Search Orchestra and Identity", "Search for Orchestra/Conductor and:", "or"},
      {"Search Identity and Orchestra", AI, "id"}},
     "Orchestra/Conductor N1 and Identity text N2 were Not Found",
     "Please type both the name of the Orchestra/Conductor and the Identity text",
     "Searching for Orchestra/Conductor and Identity text:"},
    {"mnuISsoloists", "Ctrl+Shift+F9",
     {{"Search Soloist and Identity", "Search for Soloist and:", "so"}, {"Search Identity and Soloist", AI, "id"}},
     "Soloist N1 and Identity text N2 were Not Found", "Please type both the name of the Soloist and the Identity text",
     "Searching for Soloist and Identity text:"},
    {"mnuIDcover", "Ctrl+Shift+F11",
     {{"Search Cover and Identity", "Search for Cover text and:", "cv"}, {"Search Identity and Cover", AI, "id"}},
     "Cover text N1 and Identity text N2 were Not Found", "Please type both the Cover text and the Identity text",
     "Searching for Cover text and Identity text:"},

    {"mnuIDComposerTitle", "Ctrl+Shift+F1",
     {{"Search Composer, Title, Id.", CA, "co"},
      {"Search Title, Composer, Id.", "Search for Title text and:", "ti"},
      {"Search Id., Composer, Title", AI, "id"}},
     "Composer N1 and Title N2 and Identity text N3 were Not Found",
     "Please type the name of the Composer, the Title text and the Identity text",
     "Searching for Composer and Title text and Identity text:"},
    {"mnuIDComposerOrchestra", "Ctrl+Shift+F2",
     {{"Search Composer, Orchestra, Id.", CA, "co"},
      {"Search Orchestra, Composer, Id.", "Search for Orchestra and:", "or"},
      {"Search Id., Composer, Orchestra", AI, "id"}},
     "Composer N1 and Orchestra N2 and Identity text N3 were Not Found",
     "Please type the name of the Composer, the Orchestra and the Identity text",
     "Searching for Composer and Orchestra and Identity text:"},
    {"mnuIDComposerSoloist", "Ctrl+Shift+F3",
     {{"Search Composer, Soloist, Id.", CA, "co"},
      {"Search Soloist, Composer, Id.", "Search for Soloist and:", "so"},
      {"Search Id., Composer, Soloist", AI, "id"}},
     "Composer N1 and Soloist N2 and Identity text N3 were Not Found",
     "Please type the name of the Composer, the Soloist and the Identity text",
     "Searching for Composer and Soloist and Identity text:"},
    {"mnuIDComposerCover", "Ctrl+Shift+F4",
     {{"Search Composer, Cover, Id.", CA, "co"},
      {"Search Cover, Composer, Id.", "Search for Cover text and:", "cv"},
      {"Search Id., Composer, Cover", AI, "id"}},
     "Composer N1 and Cover text N2 and Identity text N3 were Not Found",
     "Please type the name of the Composer, the Cover text and the Identity text",
     "Searching for Composer and Cover text and Identity text:"},
};

// The caption while an entry is being looked at. The default count is the five entries of Catalog;
// tests with another catalogue pass their own size.
std::string searching(int n, int count = 5)
{
    return "caption frmMulti \"Melodrion 5.0x64 - My Music Collection - Searching Opus #:  " + std::to_string(n) +
           "  of  " + std::to_string(count) + "\"";
}

// The caption once a match has been put into the list. It differs from the searching one in its
// wording, so a test can tell an entry that was read from one that was listed.
std::string listed(int n, int count = 5)
{
    return "caption frmMulti \"Melodrion 5.0x64 - My Music Collection - Opus No:  " + std::to_string(n) + "  of  " +
           std::to_string(count) + "\"";
}

// Stops before the answer, so that a test can add the one it expects, such as -> Yes.
std::string question(const char* text)
{
    return std::string("message title=\"Melodrion 5.0x64\" icon=question buttons=YesNoCancel default=1 text=\"") +
           text + "\"";
}
// Asked when the walk has reached the end of the catalogue, even if the page holds fewer than
// eight entries or none; the other question comes when the eighth match fills a page.
const std::string LastPage = question("Shall I print the Last Opus Numbers?");
const std::string FullPage = question("Shall I print these Opus Numbers?");

std::string inputLine(const Box& b, const std::string& typed)
{
    return std::string("input title=\"Melodrion 5.0x64: ") + b.title + "\" prompt=\"" + b.prompt + "\" -> \"" + typed +
           "\"";
}

// The lines of a run that are neither draw lines nor clearings.
std::vector<std::string> withoutDrawing(const std::vector<std::string>& lines, size_t from)
{
    // The kept lines stay in order. A start past the end gives an empty list, and that includes a
    // -1 from a failed lookup cast to size_t; the size checks in the tests then fail before an
    // event is read.
    std::vector<std::string> out;
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind("draw ", 0) != 0 && lines[i].rfind("clear ", 0) != 0)
            out.push_back(lines[i]);
    return out;
}

// Starts each test with the five-entry Catalog and holds the helpers that turn a table row into a
// script and find the place in the transcript where its boxes end.
class Member : public ScenarioTest, public ::testing::WithParamInterface<MemberCase> {
protected:
    void SetUp() override
    {
        ScenarioTest::SetUp();
        writeCatalog(Catalog);
    }
    // Types one text per box: the marker of the box's field with the given letter, or an override.
    std::string typing(const std::vector<std::string>& texts) const
    {
        // The window is opened first and the texts are queued, one for each box in turn; the key
        // that starts the search is added by the caller. An empty text stands for a cancelled box.
        std::string s = "click cmdMulti\n";
        for (const auto& t : texts)
            s += "type \"" + t + "\"\n";
        return s;
    }
    // For the Composer and Title row the letter X gives Xco and Xti, which are both in entry 3,
    // and Y gives Yco and Yti, both in entry 5.
    std::vector<std::string> markers(const char* letter) const
    {
        std::vector<std::string> t;
        for (const auto& b : GetParam().boxes)
            t.push_back(letter + std::string(b.marker));
        return t;
    }
    // Looks for each box's line from the place of the one before, so the boxes must have been
    // asked in table order. Returns the index just after the last box, or -1 if one is missing or
    // out of order.
    int afterInputs(const ScriptRun& r, const std::vector<std::string>& texts) const
    {
        int at = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            at = r.find(inputLine(GetParam().boxes[i], texts[i]), at);
            if (at < 0)
                return -1;
        }
        return at + 1;
    }
};

std::string memberName(const ::testing::TestParamInfo<MemberCase>& i) { return i.param.menu; }

} // namespace

TEST_P(Member, ListsTheMatchAndPrintsTheLastPageWithItsLabel)
{
    const auto texts = markers("X");
    auto r = run(typing(texts) + "press Yes\nkey " + GetParam().key + "\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    int at = afterInputs(r, texts);
    ASSERT_GT(at, 0) << r.transcript;
    auto events = withoutDrawing(r.lines, static_cast<size_t>(at));
    // The caption is drawn for the entries the walk reads: the match, then the step past the end.
    std::vector<std::string> expected = {searching(3), listed(3), searching(5), LastPage + " -> Yes"};
    ASSERT_GE(events.size(), expected.size());
    // Only the head of the events is compared, as the lines that follow the answer depend on what
    // it sets off. Entries 1, 2 and 4 do not match and must not show up in the captions.
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + expected.size()), expected);
    // One listed entry takes five draw lines, so five in all mean that entry 3 alone was listed.
    EXPECT_EQ(r.starting("draw frmMulti").size(), 5u);
    auto p = printout(r);
    ASSERT_EQ(p.sheets.size(), 1u);
    // The label goes in front of the page number at the foot of the sheet, as in "Searching for
    // Identity: Page  1" for the first row.
    EXPECT_EQ(p.sheets[0].back(), print(std::string(GetParam().label) + " Page  1"));
    EXPECT_TRUE(r.has(Idle));
    EXPECT_TRUE(r.has("menu frmMulti.mnuPrint caption=\"&Print Shown\" enabled=0")) << r.transcript;
    EXPECT_TRUE(r.has("menu frmMulti.mnuExport caption=\"&Save Shown\" enabled=0"));
}

TEST_P(Member, AMatchAtTheLastEntryAsksAtOnce)
{
    const auto texts = markers("Y");
    auto r = run(typing(texts) + "press Yes\nkey " + GetParam().key + "\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto events = withoutDrawing(r.lines, static_cast<size_t>(afterInputs(r, texts)));
    // Unlike a match further up, this one has no step past the end: the question follows the
    // listing directly, with no second searching caption.
    std::vector<std::string> expected = {searching(5), listed(5), LastPage + " -> Yes"};
    ASSERT_GE(events.size(), expected.size()) << r.transcript;
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + expected.size()), expected);
    const std::string enabled = GetParam().lastMatchYesKeepsPrint ? "1" : "0";
    EXPECT_TRUE(r.has("menu frmMulti.mnuPrint caption=\"&Print Shown\" enabled=" + enabled)) << r.transcript;
}

TEST_P(Member, NothingFoundNamesTheTexts)
{
    std::vector<std::string> texts = {"N1", "N2", "N3"};
    // Cuts the texts to the number of boxes, so a search with one box types N1 only.
    texts.resize(GetParam().boxes.size());
    auto r = run(typing(texts) + "key " + GetParam().key + "\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto events = withoutDrawing(r.lines, static_cast<size_t>(afterInputs(r, texts)));
    // Without a match the walk shows a single caption, for the last entry. The message comes
    // before the caption goes back to its idle form.
    std::vector<std::string> expected = {
        searching(5),
        std::string("message title=\"Melodrion 5.0x64\" icon=information buttons=OK default=1 text=\"") +
            GetParam().notFound + "\" -> OK",
        Idle};
    ASSERT_GE(events.size(), expected.size()) << r.transcript;
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + expected.size()), expected);
    EXPECT_TRUE(r.has("menu frmMulti.mnuPrint caption=\"&Print Shown\" enabled=0"));
}

namespace {

// The members that ask for two or more texts, where a text may stand in another's field.
class MemberOfSeveralTexts : public Member {};

// Copies the rows with two or three boxes. With a single box there is no second field for a text
// to be wrong in, so those rows would not fit the test below.
std::vector<MemberCase> membersOfSeveralTexts()
{
    std::vector<MemberCase> out;
    for (const auto& m : Members)
        if (m.boxes.size() > 1)
            out.push_back(m);
    return out;
}

} // namespace

TEST_P(MemberOfSeveralTexts, EveryTextMustBeInItsOwnField)
{
    auto texts = markers("X");
    // The last text now belongs to entry 5 while the others belong to entry 3. For Composer and
    // Title that is Xco with Yti: each text is in the catalogue, but no entry holds both, so a
    // search content with one of them would list something.
    texts.back() = "Y" + std::string(GetParam().boxes.back().marker);
    auto r = run(typing(texts) + "key " + GetParam().key + "\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.starting("draw frmMulti").empty());
    EXPECT_TRUE(r.starting("message").back().find("were Not Found") != std::string::npos);
}

TEST_P(Member, ACancelledBoxStillShowsTheOthersThenRefuses)
{
    // Only the first text is emptied. Finding the lines of the later boxes shows that a cancelled
    // box does not cut the asking short.
    auto texts = markers("X");
    texts.front() = "";
    auto r = run(typing(texts) + "key " + GetParam().key + "\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    int at = afterInputs(r, texts);
    ASSERT_GT(at, 0) << r.transcript;
    // Searches for several texts answer an empty one with a warning. The rows with one box have no
    // such text, and for them the test checks only that no search began.
    if (GetParam().refusal) {
        EXPECT_EQ(r.lines[static_cast<size_t>(at)],
                  std::string("message title=\"Melodrion 5.0x64\" icon=warning buttons=OK default=1 text=\"") +
                      GetParam().refusal + "\" -> OK");
    }
    // A walk would have changed the caption, so the lack of caption lines shows that no entry was
    // looked at.
    EXPECT_TRUE(r.starting("caption frmMulti").empty());
    EXPECT_TRUE(r.has("menu frmMulti.mnuPrint caption=\"&Print Shown\" enabled=0"));
    EXPECT_TRUE(r.has("menu frmMulti.mnuExport caption=\"&Save Shown\" enabled=0"));
}

INSTANTIATE_TEST_SUITE_P(All, Member, ::testing::ValuesIn(Members), memberName);
INSTANTIATE_TEST_SUITE_P(All, MemberOfSeveralTexts, ::testing::ValuesIn(membersOfSeveralTexts()), memberName);

// --- pages ---

namespace {

// Composer, orchestra, soloist and cover are the same in all entries, so one text matches the
// whole catalogue and n alone decides how many pages a search fills. The number in identity and
// title tells the entries apart.
std::vector<Entry> brahms(int n)
{
    std::vector<Entry> entries;
    for (int i = 1; i <= n; ++i)
        entries.push_back({"CD " + std::to_string(i), "Brahms", "Symphony " + std::to_string(i), "BPO", "Solo", "DG"});
    return entries;
}

// Counts CR LF pairs and steps over both characters of each, so "a\r\nb\r\n" gives 2. Text after
// the last pair is not counted.
size_t lineCount(const std::string& bytes)
{
    size_t n = 0;
    for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2)
        ++n;
    return n;
}

class MultiPages : public ScenarioTest {};

} // namespace

TEST_F(MultiPages, NineMatchesSaveAPageThenListTheNinthAlone)
{
    writeCatalog(brahms(9));
    // The first No answers the full page of eight, the second the last page with the ninth entry;
    // each No saves its page to the result files.
    auto r = run("click cmdMulti\ntype \"Brahms\"\npress No\npress No\nkey F6\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    int page = r.find(FullPage + " -> No");
    ASSERT_GE(page, 0) << r.transcript;
    const std::string saved = "status frmMulti 2 \"Search Results up to Opus Number < 8 > were recorded in file "
                              "C:\\\\Program Files\\\\Melodrion400\\\\MySearch.doc\"";
    EXPECT_EQ(r.lines[static_cast<size_t>(page) + 1], saved);
    EXPECT_EQ(r.lines[static_cast<size_t>(page) + 2], "clear frmMulti");
    int last = r.find(LastPage + " -> No", page);
    ASSERT_GT(last, page);
    int drawnAfter = 0;
    // The comparison adds 1 for each draw line between the two questions, that is, after the first
    // page was cleared.
    for (int i = page; i < last; ++i)
        drawnAfter += r.lines[static_cast<size_t>(i)].rfind("draw ", 0) == 0;
    EXPECT_EQ(drawnAfter, 5); // the ninth entry alone
    // A page takes eight lines in either file, however few entries it holds: the full page and the
    // one with only the ninth entry make 2 x 8 = 16.
    EXPECT_EQ(lineCount(readFile(Dir + "MySearch.doc")), 16u);
    EXPECT_EQ(lineCount(readFile(Dir + "SearchShort.doc")), 16u);
    EXPECT_EQ(r.lines.back(), Idle);
}

TEST_F(MultiPages, EightMatchesEndingAtTheLastEntryAskAgainForAnEmptyPage)
{
    writeCatalog(brahms(8));
    auto r = run("click cmdMulti\ntype \"Brahms\"\npress No\npress Yes\nkey F6\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    // Starts at the page question itself, so event 0 is the question and event 1 the status about
    // the saved page; the clearing is filtered out. The step past the end and the last question
    // come next.
    auto events = withoutDrawing(r.lines, static_cast<size_t>(r.find(FullPage + " -> No")));
    ASSERT_GE(events.size(), 4u) << r.transcript;
    EXPECT_EQ(events[2], searching(8, 8)); // the step past the end
    EXPECT_EQ(events[3], LastPage + " -> Yes");
    auto p = printout(r);
    ASSERT_EQ(p.sheets.size(), 1u);
    // The page after the eighth match is empty but is printed all the same. Its lines may be
    // blanks, rules, font changes, the date and the page number, but not an entry.
    for (const auto& l : p.sheets[0])
        EXPECT_TRUE(l == "print \"\"" || l == print(Underscores) || l.rfind("print-font", 0) == 0 ||
                    l.find("Printed on") != std::string::npos || l.find(" Page  1") != std::string::npos)
            << l;
}

TEST_F(MultiPages, EverySearchStartsWithFreshResultFiles)
{
    writeCatalog(brahms(2));
    writeFile(Dir + "MySearch.doc", "old\r\n");
    writeFile(Dir + "SearchShort.doc", "old\r\n");
    // The Title search empties the long file by making it anew but only removes the short one,
    // which is why one is expected empty and the other absent.
    auto r = run("click cmdMulti\ntype \"nowhere\"\nkey F7\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(std::filesystem::exists(drive() / "Program Files/Melodrion400/MySearch.doc"));
    EXPECT_EQ(readFile(Dir + "MySearch.doc"), "");
    EXPECT_FALSE(std::filesystem::exists(drive() / "Program Files/Melodrion400/SearchShort.doc"));
    // The Composer search creates both.
    auto r2 = run("click cmdMulti\ntype \"nowhere\"\nkey F6\n");
    ASSERT_EQ(r2.status, 0);
    EXPECT_TRUE(std::filesystem::exists(drive() / "Program Files/Melodrion400/SearchShort.doc"));
}

// The last search's result files are let go of without the search waiting for anything: a named
// pipe standing where one goes (which nothing writes to) is removed like a file, and the search
// makes its files anew and fills them.
TEST_F(MultiPages, AnOldResultThatIsAPipeIsRemovedWithoutWaitingForIt)
{
    writeCatalog(brahms(9));
    const auto longFile = drive() / "Program Files/Melodrion400/MySearch.doc";
    // mkfifo makes the pipe but not the folders above it, and the program has not yet run to make
    // them.
    std::filesystem::create_directories(longFile.parent_path());
    ASSERT_EQ(::mkfifo(longFile.c_str(), 0644), 0);
    writeFile(Dir + "SearchShort.doc", std::string(1 << 20, 'o'));
    // Opening a pipe for reading waits until something writes to it. If the search did that,
    // timeout would end the run after 20 seconds and the status would not be 0.
    auto r = run("click cmdMulti\ntype \"Brahms\"\npress No\npress No\nkey F6\n", "timeout 20");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(std::filesystem::is_regular_file(longFile));
    EXPECT_EQ(lineCount(readFile(Dir + "MySearch.doc")), 16u);
    EXPECT_EQ(lineCount(readFile(Dir + "SearchShort.doc")), 16u);
}

// The pages of one search go through one open pair of files. When the long file cannot take a page
// (a file-size limit), the page that failed leaves both files with the pages saved before it, and
// no later page is recorded, though it would fit (the empty last page): the files never hold pages
// on both sides of a gap, and every later status says why.
TEST_F(MultiPages, APageThatCannotBeSavedLeavesBothFilesWithTheWholePagesBeforeIt)
{
    writeCatalog(brahms(40));
    std::string answers;
    // Forty matches fill five pages of eight, and the step past the end asks once more about an
    // empty page: six questions, six answers.
    for (int page = 0; page < 6; ++page)
        answers += "press No\n";
    // The limit is set in the shell that then starts the program, so it holds for the files the
    // program writes. The first page fits below it and the second does not.
    auto r = run("click cmdMulti\ntype \"Brahms\"\n" + answers + "key F6\n", "ulimit -f 12 &&");
    // Writing past the limit raises SIGXFSZ, which by default ends a process, so status 0 also
    // shows that the program lived on to report the error.
    ASSERT_EQ(r.status, 0) << r.transcript;
    const auto told = r.starting("status frmMulti 2 \"Search Results");
    // One status for each page: the first was recorded, the second gives the cause, and the other
    // four say that a page before them is lacking.
    ASSERT_EQ(told.size(), 6u) << r.transcript;
    EXPECT_NE(told[0].find("were recorded"), std::string::npos) << told[0];
    EXPECT_NE(told[1].find("could NOT be recorded"), std::string::npos) << told[1];
    EXPECT_NE(told[1].find("File too large"), std::string::npos) << told[1];
    for (std::size_t i = 2; i < told.size(); ++i) {
        EXPECT_NE(told[i].find("could NOT be recorded"), std::string::npos) << told[i];
        EXPECT_NE(told[i].find("no page is recorded after one that could NOT be"), std::string::npos) << told[i];
    }
    // Eight lines are the first page alone. The short file must stop there too, even if its own
    // second page would have fitted.
    EXPECT_EQ(lineCount(readFile(Dir + "MySearch.doc")), 8u);
    EXPECT_EQ(lineCount(readFile(Dir + "SearchShort.doc")), 8u);
    EXPECT_EQ(readFile(Dir + "MySearch.doc").size() % 2, 0u); // no piece of a line
}

struct PrintAfterYesCase {
    const char* name;
    const char* key;
    const char* text;
    bool printEnabled;
};

class PrintAfterPageYes : public ScenarioTest, public ::testing::WithParamInterface<PrintAfterYesCase> {};

// Nine matches give two questions. Yes prints the first eight, then Cancel leaves the ninth on
// screen. Print Shown is available for it after a Composer or Title search but not after a Soloist
// search; Save Shown is disabled in all three cases.
TEST_P(PrintAfterPageYes, OnlyTheSoloistsSearchDisablesPrintShown)
{
    writeCatalog(brahms(9));
    auto r = run(std::string("click cmdMulti\ntype \"") + GetParam().text + "\"\npress Yes\npress Cancel\nkey " +
                 GetParam().key + "\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(std::string("menu frmMulti.mnuPrint caption=\"&Print Shown\" enabled=") +
                      (GetParam().printEnabled ? "1" : "0")));
    EXPECT_TRUE(r.has("menu frmMulti.mnuExport caption=\"&Save Shown\" enabled=0"));
}

// Each text stands in the searched field of all nine entries, so the three searches fill the same
// pages and differ only in the state they leave.
const PrintAfterYesCase PrintAfterYesCases[] = {
    {"Soloists", "F9", "Solo", false}, {"Composer", "F6", "Brahms", true}, {"Title", "F7", "Symphony", true}};
INSTANTIATE_TEST_SUITE_P(Members, PrintAfterPageYes, ::testing::ValuesIn(PrintAfterYesCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct LabelCase {
    const char* name;
    const char* key;
    const char* text;
    const char* footer;
};

class LabelKept : public ScenarioTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelKept, PrintShownAfterCancelCarriesTheLabelLeftBefore)
{
    writeCatalog(brahms(8));
    // A Composer search prints its first page (the label is stored), then the search under test
    // stops at its first page question and Print Shown prints that page.
    auto r = run(std::string("click cmdMulti\ntype \"Brahms\"\npress Yes\npress Cancel\nkey F6\ntype \"") +
                 GetParam().text + "\"\npress Cancel\nkey " + GetParam().key + "\nkey Ctrl+P\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto p = printout(r);
    // One sheet comes from the Yes in the Composer search, the other from Ctrl+P after the search
    // under test. Only the second shows which label was left.
    ASSERT_EQ(p.sheets.size(), 2u) << r.transcript;
    EXPECT_EQ(p.sheets[1].back(), print(GetParam().footer));
}

// A Title search cancelled at its first page leaves the label of the Composer search in place, and
// the sheet carries it. The Orchestra and Cover searches leave an empty label, so their footer
// starts with the blank before Page.
const LabelCase LabelCases[] = {
    {"Orchestra", "F8", "BPO", " Page  1"},
    {"Cover", "F11", "DG", " Page  1"},
    {"Title", "F7", "Symphony", "Searching for Composer: Page  1"},
};
INSTANTIATE_TEST_SUITE_P(Members, LabelKept, ::testing::ValuesIn(LabelCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MultiPages, DeletedEntriesAreListedByTheirMarker)
{
    auto entries = brahms(3);
    // Entry 2 keeps its place but has only the marker left, so an Identity search for ~~~ must
    // find it as number 2 of 3.
    entries[1] = {"~~~", "", "", "", "", ""};
    writeCatalog(entries);
    auto r = run("click cmdMulti\ntype \"~~~\"\npress Cancel\nkey F5\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(listed(2, 3)));
    EXPECT_EQ(r.starting("draw frmMulti").size(), 5u);
}

// A read of the record file that fails in the middle of a search (an I/O error at the catalogue's
// last entry, a piece of an entry read apart from the rest) stops the search and is told as a read
// error, with the file and the reason; the match listed before it stays on screen. Taking the entry
// for one that does not match would end the search as if it had looked at every entry.
TEST_F(MultiPages, AReadErrorInTheMiddleOfASearchStopsItAndIsTold)
{
    auto entries = brahms(5);
    // Entries 2 and 6 are the matches: the first gives the list something to keep, the second is
    // the one whose reading fails.
    entries[1].composer = "Xco";
    entries.push_back({"CD 6", "Xco", "Symphony 6", "BPO", "Solo", "DG"});
    writeCatalog(entries);
    // The sixth entry is cut short: the walk reads it with a read call of its own, the one that fails.
    std::filesystem::resize_file(m_dir / "Melodrion.dat", 5 * 455 + 300);
    auto r = run("click cmdMulti\ntype \"Xco\"\nkey F6\nstate\n",
                 "strace -f -qq -o /dev/null -P Melodrion.dat -e trace=pread64 -e inject=pread64:error=EIO:when=2+");
    ASSERT_EQ(r.status, 0) << r.transcript;
    const auto file = (std::filesystem::absolute(m_dir) / "Melodrion.dat").lexically_normal().string();
    // Starts at the line of the input box, so event 0 is that line; this is why the comparison
    // below begins one further on and asks for one event more.
    auto events = withoutDrawing(r.lines, static_cast<size_t>(r.find("input title=\"Melodrion 5.0x64: Find Composer\" "
                                                                      "prompt=\"Find Composer:\" -> \"Xco\"")));
    const std::vector<std::string> expected = {
        // The caption is drawn for the entries the walk reads: the match, then the one it cannot read.
        searching(2, 6), listed(2, 6), searching(6, 6),
        "message title=\"Melodrion 5.0x64\" icon=error buttons=OK default=1 text=\"The search stopped at Opus Number  6: "
        "the record file " + file + " could not be read (cannot read the record file: Input/output error)\" -> OK",
        Idle};
    ASSERT_GE(events.size(), expected.size() + 1) << r.transcript;
    EXPECT_EQ(std::vector<std::string>(events.begin() + 1, events.begin() + 1 + static_cast<long>(expected.size())), expected)
        << r.transcript;
    // The end-of-catalogue question must not come, as it would tell the user that the search had
    // seen every entry. The next check rules out a Not Found message for the same reason.
    EXPECT_FALSE(r.has(LastPage + " -> Cancel")) << r.transcript;
    EXPECT_TRUE(r.starting("message title=\"Melodrion 5.0x64\" icon=information").empty()) << r.transcript;
}

namespace {

// Any Name looks in the identity, the composer, the title, the orchestra and the soloists, each
// alone enough, and not in the cover notes.
struct AnyNameCase {
    const char* name;
    Field field;
    bool found;
};

// Puts the searched name into a single field of the middle entry, one field for each case, and
// leaves the entries on either side without it.
class AnyNameField : public ScenarioTest, public ::testing::WithParamInterface<AnyNameCase> {};

} // namespace

TEST_P(AnyNameField, FindsTheNameInThatFieldAlone)
{
    std::vector<Entry> entries = {{"CD 1", "Brahms", "Symphony 1", "BPO", "Solo", "DG 1"},
                                  {"CD 2", "Brahms", "Symphony 2", "BPO", "Solo", "DG 2"},
                                  {"CD 3", "Brahms", "Symphony 3", "BPO", "Solo", "DG 3"}};
    // The pointers follow the order Identity, Composer, Title, Orchestra, Soloists, Cover, and the
    // number of the Field value picks one. A change in the order of Field has to be made here as
    // well, or a case would mark another field than it names.
    std::string* fields[] = {&entries[1].identity, &entries[1].composer, &entries[1].title,
                             &entries[1].orchestra, &entries[1].soloists, &entries[1].cover};
    *fields[static_cast<int>(GetParam().field)] += " Qname";
    writeCatalog(entries);
    // The No answers the last-page question when the name is found. In the Cover case no such
    // question comes, and the message box is still expected to close with OK.
    auto r = run("click cmdMulti\ntype \"Qname\"\npress No\nkey Shift+F6\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    const bool listed2 = r.has(listed(2, 3));
    // The two checks are opposites: either entry 2 is listed or the Not Found message appears,
    // never both and never neither.
    EXPECT_EQ(listed2, GetParam().found) << r.transcript;
    EXPECT_EQ(r.has("message title=\"Melodrion 5.0x64\" icon=information buttons=OK default=1 text=\"Name Qname was "
                    "Not Found\" -> OK"),
              !GetParam().found)
        << r.transcript;
    // Entries 1 and 3 differ from entry 2 in little but the added name, so listing one of them
    // would mean that the search matched something else.
    EXPECT_FALSE(r.has(listed(1, 3)) || r.has(listed(3, 3))) << r.transcript;
}

INSTANTIATE_TEST_SUITE_P(Fields, AnyNameField,
                         ::testing::Values(AnyNameCase{"Identity", Field::Identity, true},
                                           AnyNameCase{"Composer", Field::Composer, true},
                                           AnyNameCase{"Title", Field::Title, true},
                                           AnyNameCase{"Orchestra", Field::Orchestra, true},
                                           AnyNameCase{"Soloists", Field::Soloists, true},
                                           AnyNameCase{"Cover", Field::Cover, false}),
                         [](const auto& info) { return std::string(info.param.name); });
