// A run killed in the middle of a large write: every file of the set is then the old one or the
// new one, never a mix or a part, and the next run of the command puts the new set in place and
// leaves nothing beside it.
#include "harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace melodrion::testing;
namespace fs = std::filesystem;

namespace {

const std::string Dir = "drive_c/Program Files/Melodrion400/";
constexpr int Entries = 200000;

class KilledWrites : public ScenarioTest {
protected:
    // A catalogue of many entries, written in one go.
    void bigCatalogue()
    {
        std::string entry = "CD 1";
        entry.resize(45, ' ');
        for (const char* f : {"Brahms", "Symphony"}) {
            std::string field = f;
            field.resize(f == std::string("Brahms") ? 45 : 60, ' ');
            entry += field;
        }
        entry.resize(455, ' ');
        std::ofstream out(m_dir / "Melodrion.dat", std::ios::binary | std::ios::trunc);
        for (int i = 0; i < Entries; ++i)
            out.write(entry.data(), static_cast<std::streamsize>(entry.size()));
    }

    // Starts the driver on `scenario` and kills it once `ready` holds (checked every 0.2 ms).
    // Returns whether the kill came before the run ended.
    bool killWhen(const std::string& scenario, const std::function<bool()>& ready)
    {
        writeFile("scenario.txt", scenario);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(m_dir.c_str()) != 0)
                ::_exit(127);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::execl(MELODRION_SCRIPT_EXE, "melodrion-script", "--drive-c", "drive_c", "scenario.txt",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        bool killed = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return killed;
            if (!killed && ready()) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
            if (std::chrono::steady_clock::now() > until)
                ::kill(pid, SIGKILL);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    bool grownPast(const std::string& name, std::uintmax_t bytes) const
    {
        struct stat st {};
        return ::stat((m_dir / name).c_str(), &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > bytes;
    }

    std::set<std::string> names(const std::string& folder) const
    {
        std::set<std::string> s;
        for (const auto& e : fs::directory_iterator(m_dir / folder))
            s.insert(e.path().filename().string());
        return s;
    }
};

TEST_F(KilledWrites, AnExportKilledAnywhereLeavesTheOldPairOrTheNewOne)
{
    bigCatalogue();
    ASSERT_EQ(run("").status, 0);
    writeFile(Dir + "Collection.doc", "old full listing\r\n");
    writeFile(Dir + "ShortCollect.doc", "old short listing\r\n");
    const std::string exportAll = "click cmdMulti\npress OK\ntype \"\"\nkey Ctrl+C\n";
    // Kill points: while the full listing is prepared, while the short one is, and at once.
    const std::vector<std::function<bool()>> points = {
        [&] { return grownPast(Dir + "Collection.doc.part", 1 << 20); },
        [&] { return grownPast(Dir + "ShortCollect.doc.part", 1 << 16); },
        [] { return true; },
    };
    int killed = 0;
    for (const auto& point : points) {
        killed += killWhen(exportAll, point);
        // The kill fell before the pair was put in place: both are the old ones.
        EXPECT_EQ(readFile(Dir + "Collection.doc"), "old full listing\r\n");
        EXPECT_EQ(readFile(Dir + "ShortCollect.doc"), "old short listing\r\n");
    }
    EXPECT_GE(killed, 2) << "the runs ended before they could be killed";
    auto r = run(exportAll);
    ASSERT_EQ(r.status, 0);
    // "Brahms   Symphony      " and CR LF for every entry.
    EXPECT_EQ(fs::file_size(m_dir / Dir / "ShortCollect.doc"), static_cast<std::uintmax_t>(Entries) * 25u);
    EXPECT_EQ(readFile(Dir + "Collection.doc").substr(0, 20), "Brahms   Symphony   ");
    // The prepared files the kills left were reused and are gone.
    EXPECT_EQ(names(Dir), (std::set<std::string>{"Collection.doc", "Covers", "ShortCollect.doc"}));
}

// kill -9 at random moments (the seed is printed, to try a moment again): after the next start the
// listings are the old pair or the new one, the result files hold the same whole pages, and no
// prepared file, old version or record is left.
TEST_F(KilledWrites, KilledAtRandomMomentsEverySetIsWholeAfterTheNextStart)
{
    bigCatalogue();
    ASSERT_EQ(run("").status, 0);
    writeFile(Dir + "Collection.doc", "old full listing\r\n");
    writeFile(Dir + "ShortCollect.doc", "old short listing\r\n");
    const std::string exportAll = "click cmdMulti\npress OK\ntype \"\"\nkey Ctrl+C\n";
    std::string search = "click cmdMulti\ntype \"Brahms\"\n";
    for (int page = 0; page < Entries / 8; ++page)
        search += "press No\n";
    search += "key F6\n";
    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::printf("kill seed %u\n", seed);
    std::srand(seed);
    const auto leftOvers = [&] {
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(m_dir)) {
            const std::string n = e.path().filename().string();
            if (n.find(".part") != std::string::npos || n.find(".prev") != std::string::npos ||
                n.find(".melodrion-record") != std::string::npos)
                left.push_back(n);
        }
        return left;
    };
    for (int round = 0; round < 4; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const auto after = std::chrono::milliseconds(5 + std::rand() % 500);
        const bool listing = round % 2 == 0;
        killWhen(listing ? exportAll : search, [&] { return std::chrono::steady_clock::now() - start > after; });
        ASSERT_EQ(run("").status, 0);
        const std::string full = readFile(Dir + "Collection.doc"), shortOne = readFile(Dir + "ShortCollect.doc");
        const bool oldPair = full == "old full listing\r\n" && shortOne == "old short listing\r\n";
        const bool newPair = shortOne.size() == static_cast<std::size_t>(Entries) * 25u &&
                             full.substr(0, 20) == "Brahms   Symphony   ";
        EXPECT_TRUE(oldPair || newPair) << "seed " << seed << " round " << round;
        const std::string longPages = readFile(Dir + "MySearch.doc"), shortPages = readFile(Dir + "SearchShort.doc");
        const auto lines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
        EXPECT_EQ(lines(longPages), lines(shortPages)) << "seed " << seed << " round " << round;
        EXPECT_EQ(lines(longPages) % 8, 0) << "seed " << seed << " round " << round;
        EXPECT_TRUE(longPages.empty() || longPages.back() == '\n') << "seed " << seed;
        EXPECT_EQ(leftOvers(), std::vector<std::string>{}) << "seed " << seed << " round " << round;
    }
}

TEST_F(KilledWrites, ABackUpKilledWhileCopyingTheRecordFileLeavesTheOldSet)
{
    bigCatalogue();
    writeFile("Backup.txt", "marker");
    fs::create_directories(m_dir / "set");
    const char* const set[] = {"Backup.txt", "Composers.txt", "Conductors.txt", "Orchestras.txt", "Title.txt",
                               "AKSoloists.txt", "LZSoloists.txt", "Vocal.txt", "Labels.txt", "Melodrion.dat"};
    for (const char* f : set)
        writeFile(std::string("set/") + f, std::string("old ") + f);
    const std::string backUp = "press Yes\nfile \"" + (m_dir / "set/Backup.txt").string() + "\"\nclick mnuBackUp\nwait 1\n";
    const std::vector<std::function<bool()>> points = {
        [&] { return grownPast("set/Melodrion.dat.part", 1 << 20); },
        [&] { return grownPast("set/Melodrion.dat.part", 40u << 20); },
    };
    int killed = 0;
    for (const auto& point : points) {
        killed += killWhen(backUp, point);
        for (const char* f : set)
            EXPECT_EQ(readFile(std::string("set/") + f), std::string("old ") + f) << f;
    }
    EXPECT_GE(killed, 1) << "the runs ended before they could be killed";
    ASSERT_EQ(run(backUp).status, 0);
    for (const char* f : set)
        EXPECT_EQ(readFile(std::string("set/") + f), readFile(f)) << f;
    EXPECT_EQ(names("set"), std::set<std::string>(std::begin(set), std::end(set)));
}

} // namespace
