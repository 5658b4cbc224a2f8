#include "tool_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace melodrion;
using namespace melodrion::testing;

namespace fs = std::filesystem;

namespace {

// Every file of a folder, by its name within the folder, with its bytes.
std::map<std::string, std::string> treeOf(const fs::path& folder)
{
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        tree[fs::relative(it->path(), folder).string()] = s.str();
    }
    return tree;
}

class SiteExportTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        writeFile("old.dat", entryOf({"CD 1 a", "Bach, Johann Sebastian", "Mass in B minor", "", "", ""}) +
                                 entryOf({"CD 2 b", "Händel", "Messiah", "", "", ""}));
        writeFile("Melodrion.dat", entryOf({"LP 7 x", "Μπετόβεν", "Συμφωνία 9", "", "", ""}) +
                                       entryOf({"LP 8 y", "Dvořák", "Symphony No. 9 <script>", "", "", ""}) +
                                       entryOf({"CD 9 z", "Sibelius", "Finlandia", "", "", ""}));
        ASSERT_EQ(tool("export --format html -o expected --covers none").status, 0);
        m_new = treeOf(path("expected"));
        ASSERT_EQ(tool("export --format html -o site --covers none old.dat").status, 0);
        m_old = treeOf(path("site"));
        ASSERT_NE(m_old, m_new);
        ASSERT_TRUE(m_old.count("index.html") && m_old.count("data/site.js"));
    }
    void restoreOld()
    {
        ASSERT_EQ(tool("export --format html -o site --covers none old.dat").status, 0);
        ASSERT_EQ(treeOf(path("site")), m_old);
    }
    std::map<std::string, std::string> m_old, m_new;
};

} // namespace

// A kill at any step of the export leaves the site folder wholly old or wholly new, and the next
// export clears what the killed one left beside it and writes the whole new site.
TEST_F(SiteExportTest, AKillAtAnyStepLeavesTheOldSiteOrTheNewWhole)
{
    const auto counted = tool("export --format html -o site --covers none", "MELODRION_WRITE_STEPS=steps.txt");
    ASSERT_EQ(counted.status, 0) << counted.err;
    ASSERT_EQ(treeOf(path("site")), m_new);
    std::istringstream lines(readFile("steps.txt"));
    long steps = 0;
    bool exchanged = false;
    for (std::string line; std::getline(lines, line);) {
        ++steps;
        exchanged = exchanged || line.find(" exchange ") != std::string::npos;
    }
    ASSERT_TRUE(exchanged) << "the old site is put aside by one exchange of names";
    std::vector<long> at;
    for (long n = 1; n <= steps; ++n)
        if (n <= 6 || n % 5 == 0 || n > steps - 14)
            at.push_back(n);
    int sawOld = 0, sawNew = 0;
    for (const long n : at) {
        restoreOld();
        const auto killed = tool("export --format html -o site --covers none",
                                 "MELODRION_WRITE_FAULT=kill:" + std::to_string(n));
        ASSERT_EQ(killed.status, 137) << "step " << n << ": " << killed.err;
        const auto tree = treeOf(path("site"));
        ASSERT_TRUE(tree == m_old || tree == m_new) << "step " << n << " of " << steps << " left a mixed site";
        (tree == m_old ? sawOld : sawNew)++;
        const auto again = tool("export --format html -o site --covers none");
        ASSERT_EQ(again.status, 0) << "after a kill at step " << n << ": " << again.err;
        ASSERT_EQ(treeOf(path("site")), m_new) << "step " << n;
        ASSERT_FALSE(exists("site.part")) << "step " << n;
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// A step that fails, or a file-size limit, fails the export and leaves the old site as it was.
TEST_F(SiteExportTest, AFailedWriteLeavesTheOldSite)
{
    for (const std::string& prefix :
         {std::string("MELODRION_WRITE_FAULT=fail:3"), std::string("MELODRION_WRITE_FAULT=fail:20"),
          std::string("trap '' XFSZ; ulimit -f 2;")}) {
        const auto r = tool("export --format html -o site --covers none", prefix);
        EXPECT_EQ(r.status, 1) << prefix << ": " << r.err;
        EXPECT_NE(r.err.find("site"), std::string::npos) << prefix << ": " << r.err;
        EXPECT_EQ(treeOf(path("site")), m_old) << prefix;
        EXPECT_FALSE(exists("site.part")) << prefix;
    }
}

// A folder the export did not write is never emptied: one holding other files, a file where the
// folder goes, something else at the prepared name. An empty folder is taken.
TEST_F(SiteExportTest, RefusesWhatItDidNotWrite)
{
    writeFile("letters/letter.txt", "Dear friend");
    auto r = tool("export --format html -o letters --covers none");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("holds files this program did not write"), std::string::npos) << r.err;
    EXPECT_EQ(readFile("letters/letter.txt"), "Dear friend");
    EXPECT_EQ(treeOf(path("letters")).size(), 1u);
    EXPECT_FALSE(exists("letters.part"));

    writeFile("plain", "a file");
    r = tool("export --format html -o plain --covers none");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a folder"), std::string::npos) << r.err;
    EXPECT_EQ(readFile("plain"), "a file");

    writeFile("site.part/notes.txt", "someone's notes");
    r = tool("export --format html -o site --covers none");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile("site.part/notes.txt"), "someone's notes");
    EXPECT_EQ(treeOf(path("site")), m_old);
    fs::remove_all(path("site.part"));

    fs::create_directory(path("empty"));
    r = tool("export --format html -o empty --covers none");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(treeOf(path("empty")), m_new);

    for (const char* args : {"export --format html --covers none", "export --format html -o site --composer Bach",
                             "export --format csv --covers none -o x.csv"}) {
        r = tool(args);
        EXPECT_EQ(r.status, 2) << args << ": " << r.err;
    }
}
