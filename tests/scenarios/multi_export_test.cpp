/*
 * Exports the catalogue from the frmMulti window and checks the two listings it writes, a full and
 * a short one, byte by byte. An export clears the list, asks for consent, asks for a filter on the
 * identity, walks the entries and closes with a message naming both files. The Export tests run
 * this by composer and by identity against lines spelled out in Cases, and the filter test picks
 * its expected lines from the same tables. The LargeExport tests cover entry numbers above 32767
 * and a read that fails midway.
 */
#include "harness.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace melodrion::testing;

namespace {

// The same folder that the messages call C:\Program Files\Melodrion400 and that drive() reaches as
// Program Files/Melodrion400.
const std::string Dir = "drive_c/Program Files/Melodrion400/";
// Three blanks and 79 underscores, which follow the Opus number on the same line of the full
// listing, with no line break between.
const std::string Rule = "   " + std::string(79, '_');

// The empty fields are on purpose: a listing keeps the three-blank separator around them. Without
// an orchestra, Symphony 1 and Solo A stand six blanks apart, and the entry with nothing but ~~~
// turns into runs of blanks.
const std::vector<Entry> Catalog = {
    {"CD 1", "Brahms", "Symphony 1", "", "Solo A", "DG 1"}, // no orchestra
    {"LP 2", "Bach", "Mass", "Taverner", "Kirkby", "Hyperion"},
    {"CD 3", "Mozart", "Requiem", "VPO", "", "DG 3"},
    {"~~~", "", "", "", "", ""},
};

// One row for each export command. The expected lines stand in catalogue order, line n for entry
// n, and the filter test relies on that when it picks lines by entry number.
struct ExportCase {
    const char* name;
    const char* menu;
    const char* key;
    const char* title;
    const char* question;
    const char* fullFile;
    const char* shortFile;
    std::vector<std::string> full;  // the lines of the whole catalogue
    std::vector<std::string> brief; // the same for the short listing
};

// The blank runs count separators. By composer, entry 4 has five empty fields before its identity,
// 5 x 3 = 15 blanks; its short line has four empty fields and three separators, 9 blanks. By
// identity, the short line has ~~~ and four separators, 12 blanks.
const ExportCase Cases[] = {
    {"ByComposer", "mnuSaveAll", "Ctrl+C", "Melodrion 5.0x64 - Export by Composer",
     "Shall I Export Collection by Composer in Files\\r\\n'Collection.doc' and 'ShortCollect.doc'?", "Collection.doc",
     "ShortCollect.doc",
     {"Brahms   Symphony 1      Solo A   DG 1   CD 1   Opus No= 1" + Rule,
      "Bach   Mass   Taverner   Kirkby   Hyperion   LP 2   Opus No= 2" + Rule,
      "Mozart   Requiem   VPO      DG 3   CD 3   Opus No= 3" + Rule,
      std::string(15, ' ') + "~~~   Opus No= 4" + Rule},
     {"Brahms   Symphony 1      Solo A", "Bach   Mass   Taverner   Kirkby", "Mozart   Requiem   VPO   ",
      std::string(9, ' ')}},
    {"ByIdentity", "mnuSaveAllIdentity", "Ctrl+I", "Melodrion 5.0x64 - Export by Identity",
     "Shall I Export Collection by Identity in Files\\r\\n'IdCollection.doc' and 'IdShortCollect.doc'?",
     "IdCollection.doc", "IdShortCollect.doc",
     {"CD 1   Brahms   Symphony 1      Solo A   DG 1   Opus No= 1" + Rule,
      "LP 2   Bach   Mass   Taverner   Kirkby   Hyperion   Opus No= 2" + Rule,
      "CD 3   Mozart   Requiem   VPO      DG 3   Opus No= 3" + Rule, "~~~" + std::string(15, ' ') + "   Opus No= 4" + Rule},
     {"CD 1   Brahms   Symphony 1      Solo A", "LP 2   Bach   Mass   Taverner   Kirkby", "CD 3   Mozart   Requiem   VPO   ",
      "~~~" + std::string(12, ' ')}},
};

// Puts CR LF after the last line as well. No lines give an empty string, which is what a filter
// without a match must leave in both files.
std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

class Export : public ScenarioTest, public ::testing::WithParamInterface<ExportCase> {
protected:
    void SetUp() override
    {
        ScenarioTest::SetUp();
        writeCatalog(Catalog);
    }
    std::string full() const { return readFile(Dir + GetParam().fullFile); }
    std::string brief() const { return readFile(Dir + GetParam().shortFile); }
    // Gives the closing message for a head text. The full listing is named before the short one,
    // and the backslashes are doubled as in the transcript.
    std::string closing(const std::string& head) const
    {
        return "message title=\"" + std::string(GetParam().title) + "\" icon=information buttons=OK default=1 text=\"" +
               head + "\\r\\nC:\\\\Program Files\\\\Melodrion400\\\\" + GetParam().fullFile +
               "\\r\\nC:\\\\Program Files\\\\Melodrion400\\\\" + GetParam().shortFile + "\" -> OK";
    }
};

std::string caseName(const ::testing::TestParamInfo<ExportCase>& i) { return i.param.name; }

} // namespace

TEST_P(Export, CancelAtTheFilterWritesTheWholeCatalogueOverTheOldFiles)
{
    // Old contents in both files show that an export replaces a listing and does not append to it.
    writeFile(Dir + GetParam().fullFile, "old line\r\n");
    writeFile(Dir + GetParam().shortFile, "old line\r\n");
    auto r = run(std::string("click cmdMulti\npress OK\ntype \"\"\nkey ") + GetParam().key + "\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_EQ(full(), joined(GetParam().full));
    EXPECT_EQ(brief(), joined(GetParam().brief));
    int question = r.find("message title=\"" + std::string(GetParam().title) +
                          "\" icon=question buttons=OKCancel default=1 text=\"" + GetParam().question + "\" -> OK");
    // Greater than zero, not just found, because the line before the question is read next.
    ASSERT_GT(question, 0) << r.transcript;
    EXPECT_EQ(r.lines[static_cast<size_t>(question) - 1], "clear frmMulti");
    EXPECT_EQ(r.lines[static_cast<size_t>(question) + 1],
              "input title=\"" + std::string(GetParam().title) +
                  "\" prompt=\"Type the Special Character(s) to Search for in Identity or\\r\\nClick on <Cancel> to "
                  "Export the Entire Collection:\" -> \"\"");
    EXPECT_TRUE(r.has("status frmMulti 2 \"Examining/Saving... Opus No < 4>\""));
    ASSERT_GE(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[r.lines.size() - 2], closing("All Opus Numbers have been Saved at:"));
    EXPECT_EQ(r.lines.back(), "status frmMulti 2 \"\"");
    // No file with .new added to the listing's name may stay behind after a finished export.
    EXPECT_FALSE(std::filesystem::exists(drive() / "Program Files/Melodrion400" / (std::string(GetParam().fullFile) + ".new")));
}

struct FilterCase {
    const char* name;
    const char* filter;
    std::vector<int> entries; // written, 1-based
};

// The filter respects case, so cd finds nothing where CD finds entries 1 and 3. A blank matches
// even entry 4, although its identity is written here as ~~~ without one.
const FilterCase Filters[] = {
    {"CaseKept", "CD", {1, 3}},
    {"OtherCase", "cd", {}},
    {"ABlankMatchesEveryShortIdentity", " ", {1, 2, 3, 4}},
    {"DeletedMarker", "~~~", {4}},
};

TEST_P(Export, AFilterWritesOnlyTheIdentitiesHoldingItAndCountsThem)
{
    // The runs share one folder, so each listing also has to replace the one before it: the four
    // entries of the blank filter give way to the single one of ~~~.
    for (const auto& f : Filters) {
        auto r = run(std::string("click cmdMulti\npress OK\ntype \"") + f.filter + "\"\nkey " + GetParam().key + "\n");
        ASSERT_EQ(r.status, 0) << r.transcript;
        std::vector<std::string> full, brief;
        for (int n : f.entries) {
            // The line is taken over with its number: CD writes entries 1 and 3, and the second
            // line still says Opus No= 3, the place in the catalogue and not in the listing.
            full.push_back(GetParam().full[static_cast<size_t>(n - 1)]);
            brief.push_back(GetParam().brief[static_cast<size_t>(n - 1)]);
        }
        // The local vectors hide the fixture's methods of the same names, hence this->.
        EXPECT_EQ(this->full(), joined(full)) << f.name;
        EXPECT_EQ(this->brief(), joined(brief)) << f.name;
        EXPECT_TRUE(r.has(closing("<  " + std::to_string(f.entries.size()) + " > Opus Numbers have been Saved at:")))
            << f.name << r.transcript;
    }
}

TEST_P(Export, CancelAtTheQuestionWritesNothingButClearsTheList)
{
    // The Composer search with its page question cancelled leaves a match in the list. The second
    // Cancel answers the export's question, which comes after the clearing, so the list is gone
    // although nothing was written.
    auto r = run(std::string("click cmdMulti\ntype \"Bach\"\npress Cancel\nkey F6\npress Cancel\nkey ") +
                 GetParam().key + "\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_EQ(r.lines[r.lines.size() - 2], "clear frmMulti");
    EXPECT_FALSE(std::filesystem::exists(drive() / "Program Files/Melodrion400" / GetParam().fullFile));
    EXPECT_FALSE(std::filesystem::exists(drive() / "Program Files/Melodrion400" / GetParam().shortFile));
}

INSTANTIATE_TEST_SUITE_P(Commands, Export, ::testing::ValuesIn(Cases), caseName);

// The running entry number and the count of a filtered export go beyond 32767 entries.
class LargeExport : public ScenarioTest {};

TEST_F(LargeExport, CountsPastTheSixteenBitRange)
{
    // Three more than a signed 16-bit number holds; wrapped, 32770 would show as -32766. Each
    // identity is CD, so the filter's count gets as far as the running number.
    const int n = 32770;
    std::vector<Entry> entries(static_cast<size_t>(n), Entry{"CD", "Brahms", "", "", "", ""});
    writeCatalog(entries);
    auto r = run("click cmdMulti\npress OK\ntype \"CD\"\nkey Ctrl+C\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.has("status frmMulti 2 \"Examining/Saving... Opus No < 32770>\""));
    EXPECT_NE(r.starting("message").back().find("text=\"<  32770 > Opus Numbers have been Saved at:"),
              std::string::npos);
    const std::string full = readFile(Dir + "Collection.doc");
    EXPECT_NE(full.find("Opus No= 32770" + Rule + "\r\n"), std::string::npos);
}

// A read of the record file that fails during an export (an I/O error at the last entry, a piece
// of an entry read apart from the rest) is told with the file and the reason and leaves the
// listings as they were: the entry is never exported as an empty one.
TEST_F(LargeExport, AReadErrorIsToldAndLeavesTheListingsAsTheyWere)
{
    writeCatalog({{"CD 1", "Brahms", "", "", "", ""}, {"CD 2", "Bach", "", "", "", ""}});
    // Records take 455 bytes, so this keeps the first entry whole and 300 bytes of the second,
    // which is then read by a call of its own.
    std::filesystem::resize_file(m_dir / "Melodrion.dat", 455 + 300);
    writeFile(Dir + "Collection.doc", "old listing\r\n");
    // strace lets the first pread64 on the record file through and fails the second and later ones
    // with EIO, whose text is the reason expected in the message.
    auto r = run("click cmdMulti\npress OK\ntype \"\"\nkey Ctrl+C\n",
                 "strace -f -qq -o /dev/null -P Melodrion.dat -e trace=pread64 -e inject=pread64:error=EIO:when=2+");
    ASSERT_EQ(r.status, 0) << r.transcript;
    const auto file = (std::filesystem::absolute(m_dir) / "Melodrion.dat").lexically_normal().string();
    const auto told = r.starting("message");
    ASSERT_FALSE(told.empty()) << r.transcript;
    EXPECT_NE(told.back().find("icon=error"), std::string::npos) << told.back();
    EXPECT_NE(told.back().find("The Collection could not be Exported: the record file " + file +
                               " could not be read (cannot read the record file: Input/output error)"),
              std::string::npos)
        << told.back();
    EXPECT_EQ(readFile(Dir + "Collection.doc"), "old listing\r\n");
}
