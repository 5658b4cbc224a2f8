// Where a write's record lives and what it names: written with relative names and killed between
// its renames, a set is finished by a start from another folder; with no usable state folder a
// write outside the catalogue is refused rather than left uncovered; and a back-up into a shared
// folder never writes through another user's link there.
#include "harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace melodrion::testing;
namespace fs = std::filesystem;

namespace {

const std::string Tool = std::string("'") + MELODRION_TOOL_EXE + "'";
const std::string Script = std::string("'") + MELODRION_SCRIPT_EXE + "'";
const std::string ExportAll = "click cmdMulti\npress OK\ntype \"\"\nkey Ctrl+C\n";
const std::string Listings = "Program Files/Melodrion400/";

std::vector<Entry> works(int n)
{
    std::vector<Entry> e;
    for (int i = n; i >= 1; --i)
        e.push_back({"CD " + std::to_string(i), "Brahms " + std::to_string(i % 5), "Symphony " + std::to_string(i),
                     "BPO", "Solo", "DG"});
    return e;
}

class RecordPlaces : public ScenarioTest {
protected:
    // A shell command in `folder` of the working directory; its exit status (137 when killed).
    int sh(const std::string& folder, const std::string& command) const
    {
        const int raw = std::system(("cd '" + (m_dir / folder).string() + "' && " + command + " >/dev/null 2>'" +
                                     (m_dir / "err.txt").string() + "'")
                                        .c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    // The step at which the command's n-th file is renamed into place (its records' renames aside).
    long nthRename(const std::string& folder, const std::string& command, int n) const
    {
        const fs::path log = m_dir / "steps.log";
        fs::remove(log);
        EXPECT_EQ(sh(folder, "MELODRION_WRITE_STEPS='" + log.string() + "' " + command), 0);
        std::ifstream in(log);
        int seen = 0;
        for (std::string l; std::getline(in, l);)
            if (l.find(" rename ") != std::string::npos && ++seen == n)
                return std::stol(l);
        return 0;
    }
    // Files left beside a set after a start: prepared files, old versions.
    std::vector<std::string> leftBeside(const std::string& folder) const
    {
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(m_dir / folder)) {
            const std::string n = e.path().filename().string();
            if (n.find(".part") != std::string::npos || n.find(".prev") != std::string::npos ||
                n.find(".melodrion-") != std::string::npos)
                left.push_back(e.path().string());
        }
        return left;
    }
    void catalogueIn(const std::string& folder, int n)
    {
        writeCatalog(works(n));
        fs::create_directories(m_dir / folder);
        fs::rename(m_dir / "Melodrion.dat", m_dir / folder / "Melodrion.dat");
    }
    // A start from another folder, on another catalogue: it settles what the state folder holds.
    void startElsewhere()
    {
        writeCatalog(works(2));
        ASSERT_EQ(run("").status, 0);
    }
};

TEST_F(RecordPlaces, AToolExportToARelativeNameKilledAtItsRenameIsFinishedFromAnotherFolder)
{
    catalogueIn("c", 30);
    writeFile("c/out/out.csv", "an old export\r\n");
    const std::string command = Tool + " export -o out/out.csv Melodrion.dat";
    ASSERT_EQ(sh("c", command), 0);
    const std::string fresh = readFile("c/out/out.csv");
    writeFile("c/out/out.csv", "an old export\r\n");
    const long at = nthRename("c", command, 1);
    ASSERT_GT(at, 0);
    writeFile("c/out/out.csv", "an old export\r\n");
    EXPECT_EQ(sh("c", "MELODRION_WRITE_FAULT=kill:" + std::to_string(at) + " exec " + command), 137);
    startElsewhere();
    EXPECT_EQ(readFile("c/out/out.csv"), fresh);
    EXPECT_EQ(leftBeside("c"), std::vector<std::string>{});
}

TEST_F(RecordPlaces, AToolSortOfARelativeNameKilledAtItsRenameIsFinishedFromAnotherFolder)
{
    catalogueIn("sub", 30);
    const std::string before = readFile("sub/Melodrion.dat");
    const std::string command = Tool + " sort --by identity sub/Melodrion.dat";
    ASSERT_EQ(sh("", command), 0);
    const std::string sorted = readFile("sub/Melodrion.dat");
    ASSERT_NE(sorted, before);
    writeFile("sub/Melodrion.dat", before);
    const long at = nthRename("", command, 1);
    writeFile("sub/Melodrion.dat", before);
    EXPECT_EQ(sh("", "MELODRION_WRITE_FAULT=kill:" + std::to_string(at) + " exec " + command), 137);
    fs::create_directories(m_dir / "elsewhere");
    EXPECT_EQ(sh("elsewhere", Tool + " info '" + (m_dir / "sub/Melodrion.dat").string() + "'"), 0);
    EXPECT_EQ(readFile("sub/Melodrion.dat"), sorted);
    EXPECT_EQ(leftBeside("sub"), std::vector<std::string>{});
}

TEST_F(RecordPlaces, AnExportOnARelativeDriveKilledAtItsSecondRenameIsFinishedFromAnotherFolder)
{
    catalogueIn("w", 30);
    for (const auto& f : fs::directory_iterator(m_dir))
        if (f.path().extension() == ".txt")
            fs::copy_file(f.path(), m_dir / "w" / f.path().filename());
    std::ofstream(m_dir / "w" / "export.txt") << ExportAll;
    const std::string command = Script + " --drive-c ../dc export.txt";
    auto oldPair = [&] {
        writeFile("dc/" + Listings + "Collection.doc", "old full\r\n");
        writeFile("dc/" + Listings + "ShortCollect.doc", "old short\r\n");
    };
    oldPair();
    ASSERT_EQ(sh("w", command), 0);
    const std::string full = readFile("dc/" + Listings + "Collection.doc"),
                      brief = readFile("dc/" + Listings + "ShortCollect.doc");
    oldPair();
    const long at = nthRename("w", command, 2);
    ASSERT_GT(at, 0);
    oldPair();
    EXPECT_EQ(sh("w", "MELODRION_WRITE_FAULT=kill:" + std::to_string(at) + " exec " + command), 137);
    startElsewhere();
    EXPECT_EQ(readFile("dc/" + Listings + "Collection.doc"), full);
    EXPECT_EQ(readFile("dc/" + Listings + "ShortCollect.doc"), brief);
    EXPECT_EQ(leftBeside("dc"), std::vector<std::string>{});
}

// XDG_STATE_HOME a plain file: the export's record has nowhere to go, and the export is refused
// (said, the old pair kept) instead of being done with no cover against a kill.
TEST_F(RecordPlaces, WithNoUsableStateFolderAnExportIsRefusedAndSaysWhy)
{
    writeCatalog(works(30));
    writeFile("drive_c/" + Listings + "Collection.doc", "old full\r\n");
    writeFile("drive_c/" + Listings + "ShortCollect.doc", "old short\r\n");
    writeFile("state-file", "not a folder");
    const std::string env = "XDG_STATE_HOME='" + (m_dir / "state-file").string() + "'";
    const ScriptRun r = run(ExportAll, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.transcript.find("The Collection could not be Exported"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("cannot be kept in the state folder"), std::string::npos) << r.transcript;
    EXPECT_EQ(readFile("drive_c/" + Listings + "Collection.doc"), "old full\r\n");
    EXPECT_EQ(readFile("drive_c/" + Listings + "ShortCollect.doc"), "old short\r\n");
    // Killed at any rename the pair stays old, and a start from another folder finds nothing to mend.
    for (int n = 1; n <= 2; ++n) {
        const std::string kill = "MELODRION_WRITE_FAULT=kill:" + std::to_string(n) + " ";
        run(ExportAll, env + " " + kill);
        EXPECT_EQ(readFile("drive_c/" + Listings + "Collection.doc"), "old full\r\n");
        EXPECT_EQ(readFile("drive_c/" + Listings + "ShortCollect.doc"), "old short\r\n");
    }
    fs::create_directories(m_dir / "elsewhere");
    EXPECT_EQ(sh("elsewhere", env + " " + Tool + " info '" + (m_dir / "Melodrion.dat").string() + "'"), 0);
    EXPECT_EQ(readFile("drive_c/" + Listings + "Collection.doc"), "old full\r\n");
    EXPECT_EQ(leftBeside("drive_c"), std::vector<std::string>{});
    // The entries themselves are saved as ever: their records stay beside the catalogue.
    const ScriptRun save = run("set txtOno \"Mahler\"\nkey F3\n", env);
    EXPECT_EQ(entry(1).shown(melodrion::Field::Composer), "Mahler") << save.transcript;
}

// Another user's link Melodrion.dat -> a file of mine, in a shared sticky folder: Back Up there
// puts the catalogue in the link's place; my file is not touched.
TEST_F(RecordPlaces, ABackUpIntoAStickyFolderNeverWritesThroughAnotherUsersLink)
{
    writeCatalog(works(5));
    writeFile("Backup.txt", "marker");
    fs::create_directories(m_dir / "shared");
    ASSERT_EQ(::chmod((m_dir / "shared").c_str(), 01777), 0);
    writeFile("mine/keep.txt", "my own file");
    ASSERT_EQ(::chmod((m_dir / "mine/keep.txt").c_str(), 0600), 0);
    fs::create_symlink(m_dir / "mine/keep.txt", m_dir / "shared/Melodrion.dat");
    ASSERT_EQ(::lchown((m_dir / "shared/Melodrion.dat").c_str(), 65534, 65534), 0);
    const ScriptRun r =
        run("press Yes\nfile \"" + (m_dir / "shared/Backup.txt").string() + "\"\nclick mnuBackUp\nwait 1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.transcript.find("have been copied"), std::string::npos) << r.transcript;
    EXPECT_EQ(readFile("mine/keep.txt"), "my own file");
    struct stat st {};
    ASSERT_EQ(::lstat((m_dir / "shared/Melodrion.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link is replaced by the back-up";
    EXPECT_EQ(readFile("shared/Melodrion.dat"), readFile("Melodrion.dat"));
    // My own link leading out of the back-up folder is not written through either.
    fs::remove(m_dir / "shared/Melodrion.dat");
    fs::create_symlink(m_dir / "mine/keep.txt", m_dir / "shared/Melodrion.dat");
    EXPECT_EQ(run("press Yes\nfile \"" + (m_dir / "shared/Backup.txt").string() + "\"\nclick mnuBackUp\nwait 1\n").status,
              0);
    EXPECT_EQ(readFile("mine/keep.txt"), "my own file");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_dir / "shared/Melodrion.dat")));
}

} // namespace
