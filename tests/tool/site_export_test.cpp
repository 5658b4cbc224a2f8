#include "tool_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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

// The names of a folder (not its subfolders), sorted.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class SiteExportTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        // A state folder of the test's own: the site's record is kept there, and no other test's
        // start may settle it under this one's eyes.
        if (const char* was = std::getenv("XDG_STATE_HOME"))
            m_stateWas = was;
        m_hadState = std::getenv("XDG_STATE_HOME") != nullptr;
        ::setenv("XDG_STATE_HOME", path("state").c_str(), 1);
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
    void TearDown() override
    {
        if (m_hadState)
            ::setenv("XDG_STATE_HOME", m_stateWas.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        ToolTest::TearDown();
    }
    void restoreOld()
    {
        ASSERT_EQ(tool("export --format html -o site --covers none old.dat").status, 0);
        ASSERT_EQ(treeOf(path("site")), m_old);
    }
    // The steps of an export over the old site, as the fault seam lists them.
    std::vector<std::string> stepsOfExport(const std::string& env)
    {
        fs::remove(path("steps.txt"));
        const auto counted = tool("export --format html -o site --covers none", env + " MELODRION_WRITE_STEPS=steps.txt");
        EXPECT_EQ(counted.status, 0) << counted.err;
        EXPECT_EQ(treeOf(path("site")), m_new);
        std::istringstream lines(readFile("steps.txt"));
        std::vector<std::string> steps;
        for (std::string line; std::getline(lines, line);)
            steps.push_back(line);
        return steps;
    }
    // Kills an export over the old site at every one of its steps; then another program starts,
    // on another catalogue, and must leave the site wholly old or wholly new with nothing beside it
    // and no record. Returns how many kills left no site at its name until that start.
    int killAtEveryStepThenStartAnother(const std::string& env, long steps, bool folderAlwaysThere)
    {
        writeFile("other/Melodrion.dat", entryOf({"CD 5 q", "Ravel", "Bolero", "", "", ""}));
        int sawOld = 0, sawNew = 0, sawNone = 0;
        const bool failedBefore = ::testing::Test::HasFailure();
        for (long n = 1; n <= steps; ++n) {
            restoreOld();
            const auto killed = tool("export --format html -o site --covers none",
                                     env + " MELODRION_WRITE_FAULT=kill:" + std::to_string(n));
            EXPECT_EQ(killed.status, 137) << "step " << n << ": " << killed.err;
            if (!exists("site"))
                ++sawNone;
            else if (folderAlwaysThere) {
                const auto tree = treeOf(path("site"));
                EXPECT_TRUE(tree == m_old || tree == m_new) << "step " << n << " of " << steps << " left a mixed site";
            }
            const auto other = tool("info other/Melodrion.dat");
            EXPECT_EQ(other.status, 0) << "step " << n << ": " << other.err;
            EXPECT_EQ(other.err, "") << "step " << n;
            const auto tree = treeOf(path("site"));
            EXPECT_TRUE(tree == m_old || tree == m_new)
                << "step " << n << " of " << steps << ": after a start the site is mixed or gone";
            (tree == m_old ? sawOld : sawNew)++;
            EXPECT_FALSE(exists("site.part")) << "step " << n;
            EXPECT_FALSE(exists("site.old")) << "step " << n;
            EXPECT_EQ(namesIn(path("state/melodrion")), std::vector<std::string>{}) << "step " << n;
            if (!failedBefore && ::testing::Test::HasFailure())
                return sawNone; // one step's failure says enough
        }
        EXPECT_GT(sawOld, 0);
        EXPECT_GT(sawNew, 0);
        // The next export after the last kill writes the whole new site.
        const auto again = tool("export --format html -o site --covers none", env);
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(treeOf(path("site")), m_new);
        return sawNone;
    }
    std::map<std::string, std::string> m_old, m_new;
    std::string m_stateWas;
    bool m_hadState = false;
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

// What a kill at any step leaves is settled by the next start of any program, even one on another
// catalogue: the site wholly old or wholly new, nothing at its prepared name, no record left.
TEST_F(SiteExportTest, AKillAtAnyStepIsSettledByTheNextStartOfAnyProgram)
{
    const auto steps = stepsOfExport("");
    ASSERT_FALSE(steps.empty());
    ASSERT_NE(steps.front().find(" record "), std::string::npos) << "the record comes before anything else";
    EXPECT_EQ(killAtEveryStepThenStartAnother("", static_cast<long>(steps.size()), true), 0);
}

// On a file system without an exchange of names the old folder is renamed aside and the new one
// renamed in: a kill between the two leaves no folder at the name, and the next start puts the
// old one back (or, after the second, removes the old one).
TEST_F(SiteExportTest, WithoutAnExchangeAKillBetweenTheTwoRenamesIsSettledByTheNextStart)
{
    const std::string env = "MELODRION_WRITE_NO_EXCHANGE=1";
    const auto steps = stepsOfExport(env);
    std::size_t exchange = 0;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].find(" exchange ") != std::string::npos)
            exchange = i;
    ASSERT_GT(exchange, 0u);
    ASSERT_LT(exchange + 2, steps.size());
    // (a rename is listed by the name it goes to)
    EXPECT_NE(steps[exchange + 1].find(" rename site.old"), std::string::npos) << steps[exchange + 1];
    EXPECT_TRUE(steps[exchange + 2].size() > 11 && steps[exchange + 2].substr(steps[exchange + 2].size() - 12) == " rename site")
        << steps[exchange + 2];
    EXPECT_FALSE(exists("site.old"));
    EXPECT_EQ(killAtEveryStepThenStartAnother(env, static_cast<long>(steps.size()), false), 1)
        << "only a kill between the two renames leaves no folder at the name";
}

// The start that settles a killed export can itself be killed at any of its steps: the start after
// it settles what is left, and the site is wholly old or wholly new with nothing beside it. Tried
// where the start has most to do: between the two renames of a file system without an exchange
// (the old folder comes back), and just after the exchange (the old folder is removed).
TEST_F(SiteExportTest, AStartSettlingAKilledExportCanItselfBeKilledAtAnyStep)
{
    writeFile("other/Melodrion.dat", entryOf({"CD 5 q", "Ravel", "Bolero", "", "", ""}));
    for (const std::string env : {"MELODRION_WRITE_NO_EXCHANGE=1", ""}) {
        const auto steps = stepsOfExport(env);
        long at = 0; // the step the export is killed before
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i].find(" exchange ") != std::string::npos)
                at = static_cast<long>(i) + (env.empty() ? 2 : 3);
        ASSERT_GT(at, 0) << env;
        const auto wanted = env.empty() ? m_new : m_old;
        auto killExport = [&] {
            restoreOld();
            const auto killed =
                tool("export --format html -o site --covers none", env + " MELODRION_WRITE_FAULT=kill:" + std::to_string(at));
            ASSERT_EQ(killed.status, 137) << env << ": " << killed.err;
        };
        killExport();
        ASSERT_EQ(exists("site"), env.empty()) << env << ": killed where it leaves the most to settle";
        fs::remove(path("steps.txt"));
        ASSERT_EQ(tool("info other/Melodrion.dat", "MELODRION_WRITE_STEPS=steps.txt").status, 0);
        ASSERT_EQ(treeOf(path("site")), wanted) << env;
        std::istringstream lines(readFile("steps.txt"));
        long settling = 0;
        for (std::string line; std::getline(lines, line);)
            ++settling;
        ASSERT_GT(settling, 1) << env;
        for (long n = 1; n <= settling; ++n) {
            killExport();
            const auto killed = tool("info other/Melodrion.dat", "MELODRION_WRITE_FAULT=kill:" + std::to_string(n));
            EXPECT_EQ(killed.status, 137) << env << " step " << n;
            const auto again = tool("info other/Melodrion.dat");
            EXPECT_EQ(again.status, 0) << env << " step " << n << ": " << again.err;
            EXPECT_EQ(again.err, "") << env << " step " << n;
            EXPECT_EQ(treeOf(path("site")), wanted) << env << ": the start killed at its step " << n << " of " << settling;
            EXPECT_FALSE(exists("site.part")) << env << " step " << n;
            EXPECT_FALSE(exists("site.old")) << env << " step " << n;
            EXPECT_EQ(namesIn(path("state/melodrion")), std::vector<std::string>{}) << env << " step " << n;
        }
    }
}

// A step that fails, or a file-size limit, fails the export and leaves the old site as it was.
TEST_F(SiteExportTest, AFailedWriteLeavesTheOldSite)
{
    for (const std::string& prefix :
         {std::string("MELODRION_WRITE_FAULT=fail:5"), std::string("MELODRION_WRITE_FAULT=fail:9"),
          std::string("MELODRION_WRITE_FAULT=fail:26"),
          std::string("trap '' XFSZ; ulimit -f 2;")}) {
        const auto r = tool("export --format html -o site --covers none", prefix);
        EXPECT_EQ(r.status, 1) << prefix << ": " << r.err;
        EXPECT_NE(r.err.find("site"), std::string::npos) << prefix << ": " << r.err;
        EXPECT_EQ(treeOf(path("site")), m_old) << prefix;
        EXPECT_FALSE(exists("site.part")) << prefix;
    }
}

namespace {

ino_t inodeOf(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// A re-export keeps every file that comes out the same: the old file itself (its inode, its time)
// takes its name in the new site, which is byte for byte what an export into a new folder writes.
// Only a file of the user's with one name, reached without a link and with the same permissions,
// is taken; any other is written anew, and whatever it led to is left as it was.
TEST_F(SiteExportTest, AReExportKeepsOnlyTheUsersOwnUnchangedFiles)
{
    ASSERT_EQ(tool("export --format html -o site --covers none").status, 0);
    ASSERT_EQ(treeOf(path("site")), m_new);
    std::map<std::string, ino_t> first;
    for (const auto& [name, bytes] : m_new)
        if (name != ".melodrion-folder") // each run's own mark
            first[name] = inodeOf(path("site") / name);
    ASSERT_EQ(tool("export --format html -o site --covers none").status, 0);
    EXPECT_EQ(treeOf(path("site")), m_new);
    for (const auto& [name, ino] : first)
        EXPECT_EQ(inodeOf(path("site") / name), ino) << name << " was written again";

    // Files that must not be taken, however equal their bytes.
    const fs::path site = path("site");
    fs::create_hard_link(site / "site.css", path("elsewhere.css")); // a second name
    writeFile("outside/index.html", m_new.at("index.html"));         // a link to a file outside
    fs::remove(site / "index.html");
    fs::create_symlink(path("outside/index.html"), site / "index.html");
    fs::create_directories(path("outside"));                          // a folder on the way is a link
    fs::copy(site / "data/e", path("outside/e"), fs::copy_options::recursive);
    fs::remove_all(site / "data/e");
    fs::create_directory_symlink(path("outside/e"), site / "data/e");
    fs::permissions(site / "site.js", fs::perms::owner_read | fs::perms::owner_write); // other permissions
    {
        std::ofstream changed(site / "data/site.js", std::ios::app);
        changed << "// changed";
    }
    const bool asRoot = ::geteuid() == 0; // another user's file, where the test may make one
    if (asRoot) {
        ASSERT_EQ(::chown((site / "composer.html").c_str(), 65534, 65534), 0);
    }
    const ino_t othersWas = inodeOf(site / "composer.html");
    const ino_t cssWas = inodeOf(path("elsewhere.css")), outsideWas = inodeOf(path("outside/index.html")),
                jsWas = inodeOf(site / "site.js"), dataWas = inodeOf(site / "data/site.js");
    std::map<std::string, ino_t> outsideE;
    for (const auto& [name, bytes] : treeOf(path("outside/e")))
        outsideE[name] = inodeOf(path("outside/e") / name);
    ASSERT_FALSE(outsideE.empty());

    const auto r = tool("export --format html -o site --covers none");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(treeOf(site), m_new);
    EXPECT_NE(inodeOf(site / "site.css"), cssWas);
    EXPECT_EQ(readFile("elsewhere.css"), m_new.at("site.css"));
    EXPECT_EQ(fs::hard_link_count(path("elsewhere.css")), 1u);
    EXPECT_FALSE(fs::is_symlink(site / "index.html"));
    EXPECT_NE(inodeOf(site / "index.html"), outsideWas);
    EXPECT_EQ(readFile("outside/index.html"), m_new.at("index.html"));
    EXPECT_FALSE(fs::is_symlink(site / "data/e"));
    for (const auto& [name, ino] : outsideE) {
        EXPECT_NE(inodeOf(site / "data/e" / name), ino) << name;
        EXPECT_EQ(inodeOf(path("outside/e") / name), ino) << name;
    }
    EXPECT_NE(inodeOf(site / "site.js"), jsWas);
    EXPECT_NE(inodeOf(site / "data/site.js"), dataWas);
    if (asRoot) {
        EXPECT_NE(inodeOf(site / "composer.html"), othersWas);
    }
    for (const char* kept : {"composers.html", "media.html"})
        EXPECT_EQ(inodeOf(site / kept), first.at(kept)) << kept;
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

namespace {

void field(std::string& item, const std::string& f)
{
    item += ' ';
    item += std::to_string(f.size());
    item += ':';
    item += f;
}

// A folder's identity as a folder set's record holds it: exists, device, inode, its mark's inode.
void identity(std::string& item, const fs::path& folder, bool withMark = true)
{
    struct stat st {}, mark {};
    const bool there = ::lstat(folder.c_str(), &st) == 0;
    field(item, there ? "1" : "0");
    field(item, std::to_string(st.st_dev));
    field(item, std::to_string(st.st_ino));
    field(item, withMark && ::lstat((folder / ".melodrion-folder").c_str(), &mark) == 0 ? std::to_string(mark.st_ino)
                                                                                        : "0");
}

struct PlantedFolderRecord {
    const char* name;
    // The record's text, given the test's folder.
    std::string (*text)(const fs::path& dir);
    mode_t mode;
    const char* reason; // what the start says, or nothing when it acts on the record and finds nothing its own
};

std::string named(const fs::path& dir, const std::string& target, const std::string& prepared,
                  const std::string& aside, const fs::path& old, const fs::path& parent)
{
    struct stat p {};
    ::stat(parent.c_str(), &p);
    std::string r = "melodrion-record 1 D\nN";
    field(r, target);
    field(r, prepared);
    field(r, aside);
    field(r, std::to_string(p.st_dev));
    field(r, std::to_string(p.st_ino));
    identity(r, dir / old);
    return r + "\n";
}

std::string plainNamed(const fs::path& dir)
{
    const std::string t = (dir / "precious").string();
    return named(dir, t, t + ".part", t + ".old", "precious", dir);
}

std::string made(std::string record, const fs::path& folder)
{
    record += "I";
    std::string ident;
    identity(ident, folder);
    record += ident.substr(ident.find(' ', 1)); // device, inode and mark: the three after "exists"
    return record + "\n";
}

} // namespace

// Folder-set records that do not prove a folder the set's own never make a start remove or rename
// one: the user's folders beside the site's names stay as they are, a record failing a check is
// set aside and told once, and later starts are quiet.
TEST_F(SiteExportTest, AFolderRecordThatProvesNothingTouchesNoFolder)
{
    const PlantedFolderRecord table[] = {
        {"no identity of the prepared folder, which holds more than the mark", plainNamed, 0600, ""},
        {"the prepared folder's identity is another folder's",
         [](const fs::path& d) { return made(plainNamed(d), d / "precious.old"); }, 0600, ""},
        {"the new folder in place, the aside folder of the old identity but neither marked nor empty",
         [](const fs::path& d) {
             const std::string t = (d / "precious").string();
             std::string r = "melodrion-record 1 D\nN";
             struct stat p {};
             ::stat(d.c_str(), &p);
             field(r, t);
             field(r, t + ".part");
             field(r, t + ".old");
             field(r, std::to_string(p.st_dev));
             field(r, std::to_string(p.st_ino));
             identity(r, d / "precious.old", false);
             return made(r + "\n", d / "precious");
         },
         0600, ""},
        {"no folder at the name, the old identity at the aside name but neither marked nor empty",
         [](const fs::path& d) {
             const std::string t = (d / "gone").string();
             std::string r = "melodrion-record 1 D\nN";
             struct stat p {};
             ::stat(d.c_str(), &p);
             field(r, t);
             field(r, t + ".part");
             field(r, t + ".old");
             field(r, std::to_string(p.st_dev));
             field(r, std::to_string(p.st_ino));
             identity(r, d / "gone.old", false);
             return r + "\n";
         },
         0600, ""},
        {"relative names",
         [](const fs::path& d) { return named(d, "precious", "precious.part", "precious.old", "precious", d); }, 0600,
         "which is not a whole name from the root"},
        {"a prepared name that is not the folder's",
         [](const fs::path& d) {
             const std::string t = (d / "precious").string();
             return named(d, t, (d / "letters").string(), t + ".old", "precious", d);
         },
         0600, "as the prepared and the aside folders of"},
        {"the folder they stand in replaced since",
         [](const fs::path& d) {
             const std::string t = (d / "precious").string();
             return named(d, t, t + ".part", t + ".old", "precious", d / "letters");
         },
         0600, "is no longer the one it names"},
        {"others may write it", plainNamed, 0622, "others may write it"},
        {"no folder named", [](const fs::path& d) { return made("melodrion-record 1 D\n", d / "precious.part"); },
         0600, "it names no folder"},
    };
    writeFile("precious/a.txt", "mine");
    writeFile("precious.part/.melodrion-folder", "");
    writeFile("precious.part/b.txt", "mine too");
    writeFile("precious.old/c.txt", "and this");
    writeFile("gone.old/d.txt", "kept aside by hand");
    writeFile("letters/letter.txt", "Dear friend");
    const std::vector<std::string> folders{"precious", "precious.part", "precious.old", "gone.old", "letters"};
    std::map<std::string, std::map<std::string, std::string>> before;
    for (const auto& f : folders)
        before[f] = treeOf(path(f));
    fs::create_directories(path("state/melodrion"));
    ::chmod(path("state/melodrion").c_str(), 0700);
    for (const auto& row : table) {
        const fs::path record = path("state/melodrion/.melodrion-record-4242-0-D");
        writeFile("state/melodrion/.melodrion-record-4242-0-D", row.text(m_dir));
        ::chmod(record.c_str(), row.mode);
        const auto first = tool("info");
        EXPECT_EQ(first.status, 0) << row.name << ": " << first.err;
        if (*row.reason) {
            EXPECT_NE(first.err.find("was not acted on and is set aside"), std::string::npos) << row.name << ": " << first.err;
            EXPECT_NE(first.err.find(row.reason), std::string::npos) << row.name << ": " << first.err;
        } else {
            EXPECT_EQ(first.err, "") << row.name;
        }
        for (const auto& f : folders)
            EXPECT_EQ(treeOf(path(f)), before[f]) << row.name << ": " << f;
        EXPECT_FALSE(exists("gone")) << row.name;
        EXPECT_FALSE(fs::exists(record)) << row.name;
        const auto later = tool("info");
        EXPECT_EQ(later.status, 0) << row.name;
        EXPECT_EQ(later.err, "") << row.name << ": told once";
        for (const auto& e : fs::directory_iterator(path("state/melodrion")))
            fs::remove(e.path());
    }
    // The site's own export beside them still works, and leaves them alone.
    const auto r = tool("export --format html -o site --covers none");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(treeOf(path("site")), m_new);
    for (const auto& f : folders)
        EXPECT_EQ(treeOf(path(f)), before[f]) << f;
}
