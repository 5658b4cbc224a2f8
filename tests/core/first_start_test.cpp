// Which catalogue the desktop program opens and what a first start puts on disk: a new catalogue
// from the starter files where there is none, nothing touched where there is one, nothing left
// behind when the start cannot go on. Also the registry entry of the system-information tool.
#include "aux_windows/aux_windows.h"
#include "framework/registry.h"
#include "platform/script/script_platform.h"
#include "program.h"
#include "catalogue/catalogue_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace melodrion;

namespace {

std::string bytesOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Every file under a folder, relative, folders included.
std::set<std::string> tree(const fs::path& dir)
{
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        names.insert(fs::relative(it->path(), dir).string());
    return names;
}

class FirstStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() / ("melodrion-first-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(starter());
        fs::create_directories(home());
        // The starter set: each file holds its own name, so a copy can be told from the user's file.
        for (const auto& name : starterFileNames())
            write(starter() / name, "starter " + name + "\r\n");
        m_paths.setDataDir(starter());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path starter() const { return m_dir / "share" / "melodrion"; }
    fs::path home() const { return m_dir / "home"; }
    fs::path drive() const { return m_dir / "data" / "melodrion" / "drive_c"; }
    fs::path defaultFolder() const { return drive() / "Program Files" / "Melodrion400"; }

    // Checks that `folder` holds the whole starter set and an empty record file.
    void expectNewCatalogue(const fs::path& folder)
    {
        for (const auto& name : starterFileNames())
            EXPECT_EQ(bytesOf(folder / name), "starter " + name + "\r\n") << name;
        ASSERT_TRUE(fs::is_regular_file(folder / "Melodrion.dat"));
        EXPECT_EQ(fs::file_size(folder / "Melodrion.dat"), 0u);
    }

    fs::path m_dir;
    PathMap m_paths{fs::temp_directory_path() / "unused"};
};

class FirstStartFolders : public FirstStart {
protected:
    void SetUp() override
    {
        FirstStart::SetUp();
        m_paths = PathMap(drive());
        m_paths.setDataDir(starter());
    }
};

} // namespace

TEST_F(FirstStartFolders, AnEmptyFolderNamedGetsANewCatalogue)
{
    const fs::path folder = m_dir / "My Records";
    fs::create_directories(folder);
    const auto start = prepareCatalogueFolder(folder, home(), m_paths);
    ASSERT_EQ(start.error, "");
    EXPECT_EQ(start.folder, folder);
    expectNewCatalogue(folder);
    // Nothing went to the default folder or the home folder.
    EXPECT_FALSE(fs::exists(defaultFolder()));
    EXPECT_TRUE(tree(home()).empty());
}

TEST_F(FirstStartFolders, FromAHomeFolderWithoutACatalogueTheDefaultFolderGetsOne)
{
    write(home() / "notes.txt", "mine");
    const auto start = prepareCatalogueFolder(std::nullopt, home(), m_paths);
    ASSERT_EQ(start.error, "");
    EXPECT_EQ(start.folder, defaultFolder());
    expectNewCatalogue(defaultFolder());
    EXPECT_EQ(tree(home()), std::set<std::string>{"notes.txt"});
    // A second start opens the same catalogue and copies nothing again.
    write(defaultFolder() / "Composers.txt", "Bach\r\n");
    const auto again = prepareCatalogueFolder(std::nullopt, home(), m_paths);
    EXPECT_EQ(again.folder, defaultFolder());
    EXPECT_EQ(bytesOf(defaultFolder() / "Composers.txt"), "Bach\r\n");
}

TEST_F(FirstStartFolders, ACurrentFolderWithACatalogueIsOpenedAsItIs)
{
    // A catalogue missing one list is still a catalogue: the start names the list rather than
    // filling the gap with a starter list the user never had.
    for (const char* list : LookupListFiles)
        if (std::string(list) != "Vocal.txt")
            write(home() / list, std::string("user ") + list);
    write(home() / "Melodrion.dat", std::string(455, 'x'));
    const auto before = tree(home());
    const auto start = prepareCatalogueFolder(std::nullopt, home(), m_paths);
    ASSERT_EQ(start.error, "");
    EXPECT_EQ(start.folder, home());
    EXPECT_EQ(tree(home()), before);
    EXPECT_EQ(bytesOf(home() / "Melodrion.dat"), std::string(455, 'x'));
    EXPECT_EQ(missingListFiles(home()), std::vector<std::string>{"Vocal.txt"});
    EXPECT_FALSE(fs::exists(defaultFolder()));
}

TEST_F(FirstStartFolders, AFolderNamedThatIsNotThereIsAnErrorAndMakesNothing)
{
    const fs::path folder = m_dir / "Mispelt";
    const auto start = prepareCatalogueFolder(folder, home(), m_paths);
    EXPECT_EQ(start.error, folder.string() + ": no such folder");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(drive()));
    // A file by that name is no folder either.
    write(folder, "a file");
    EXPECT_EQ(prepareCatalogueFolder(folder, home(), m_paths).error, folder.string() + ": no such folder");
    EXPECT_EQ(bytesOf(folder), "a file");
}

TEST_F(FirstStart, TheUsersOwnFilesAreNeverReplaced)
{
    const fs::path folder = m_dir / "folder";
    write(folder / "Backup.txt", "my own marker");
    write(folder / "Cd.jpg", "my own icon");
    const auto made = makeCatalogue(folder, starter());
    EXPECT_EQ(bytesOf(folder / "Backup.txt"), "my own marker");
    EXPECT_EQ(bytesOf(folder / "Cd.jpg"), "my own icon");
    EXPECT_EQ(made.size(), starterFileNames().size() - 2 + 1); // the record file last
    EXPECT_EQ(made.back(), "Melodrion.dat");
    EXPECT_EQ(bytesOf(folder / "Labels.txt"), "starter Labels.txt\r\n");
}

TEST_F(FirstStart, AStarterSetWithoutAListLeavesTheFolderAsItWas)
{
    fs::remove(starter() / "Labels.txt");
    const fs::path folder = m_dir / "folder";
    write(folder / "notes.txt", "mine");
    EXPECT_THROW(makeCatalogue(folder, starter()), std::exception);
    EXPECT_EQ(tree(folder), std::set<std::string>{"notes.txt"});
}

TEST_F(FirstStart, ACopyThatFailsHalfwayLeavesNoneOfTheNewCatalogue)
{
    // A file-size limit that the first lists fit under and Vocal.txt does not: the copy fails
    // after six lists are in place, and those six must go again.
    write(starter() / "Vocal.txt", std::string(200, 'v'));
    const fs::path folder = m_dir / "folder";
    write(folder / "notes.txt", "mine");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            makeCatalogue(folder, starter());
        } catch (const std::exception& e) {
            const bool named = std::string(e.what()).find("Vocal.txt") != std::string::npos;
            ::_exit(named ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the copy did not fail; 2: the failure did not name the file";
    EXPECT_EQ(tree(folder), std::set<std::string>{"notes.txt"});
}

TEST_F(FirstStart, WithoutStarterFilesTheStartSaysSo)
{
    PathMap paths(drive());
    const auto start = prepareCatalogueFolder(std::nullopt, home(), paths);
    EXPECT_NE(start.error.find("the starter files of a new one were not found"), std::string::npos) << start.error;
    EXPECT_TRUE(tree(defaultFolder()).empty());
}

TEST_F(FirstStart, ARelativeXdgDataHomeIsIgnored)
{
    const char* oldHome = std::getenv("HOME");
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = oldHome ? oldHome : "", savedData = oldData ? oldData : "";
    ::setenv("HOME", home().c_str(), 1);
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(PathMap::defaultDriveRoot(), home() / ".local/share/melodrion/drive_c");
    ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    EXPECT_EQ(PathMap::defaultDriveRoot(), drive());
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(PathMap::defaultDriveRoot(), home() / ".local/share/melodrion/drive_c");
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
    oldData ? ::setenv("XDG_DATA_HOME", savedData.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
}

TEST_F(FirstStart, TheSystemInformationToolIsRegisteredOnceAndAValueThereIsKept)
{
    const fs::path registry = m_dir / "data" / "melodrion" / "registry.txt";
    const std::string key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
    EXPECT_TRUE(registerSystemInfoTool(registry, "/usr/bin/melodrion-sysinfo"));
    EXPECT_EQ(readRegistryFile(registry, key, "PATH"), "/usr/bin/melodrion-sysinfo");
    EXPECT_FALSE(registerSystemInfoTool(registry, "/opt/other"));
    EXPECT_EQ(readRegistryFile(registry, key, "PATH"), "/usr/bin/melodrion-sysinfo");

    // A file the user wrote keeps its lines; a tool named there stays the one System Info starts.
    write(registry, "; mine\n[Other]\nName=value");
    EXPECT_TRUE(registerSystemInfoTool(registry, "/usr/bin/melodrion-sysinfo"));
    EXPECT_EQ(bytesOf(registry),
              "; mine\n[Other]\nName=value\n[SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\nPATH=/usr/bin/melodrion-sysinfo\n");
    write(registry, "[software\\microsoft\\shared tools\\msinfo]\nPath=/usr/bin/hardinfo\n");
    EXPECT_FALSE(registerSystemInfoTool(registry, "/usr/bin/melodrion-sysinfo"));
    EXPECT_EQ(bytesOf(registry), "[software\\microsoft\\shared tools\\msinfo]\nPath=/usr/bin/hardinfo\n");
}

TEST_F(FirstStart, TheHelpCommandFallsBackToTheInstalledHelpFile)
{
    const fs::path folder = m_dir / "catalogue";
    fs::create_directories(folder);
    const fs::path old = fs::current_path();
    fs::current_path(folder);
    std::ostringstream transcript;
    {
        ScriptPlatform platform(transcript);
        PathMap paths(drive());
        paths.setDataDir(starter());
        auto app = makeProgram(platform, paths);
        openHelpFile(*app);
        write(folder / "MDHelp400.HLP", "own help");
        openHelpFile(*app);
    }
    fs::current_path(old);
    EXPECT_NE(transcript.str().find("help \"" + (starter() / "MDHelp400.HLP").string() + "\""), std::string::npos)
        << transcript.str();
    EXPECT_NE(transcript.str().find("help \"MDHelp400.HLP\""), std::string::npos) << transcript.str();
}
