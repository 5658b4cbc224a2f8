#include "framework/file_set.h"
#include "framework/folder_set.h"
#include "framework/text_files.h"
#include "framework/write_records.h"
#include "framework/write_steps.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace melodrion;
namespace fs = std::filesystem;

namespace {

class Writes : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("melodrion-writes-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The records of this test's sets are its own, not the user's.
        m_state = m_dir.string() + "-state";
        fs::remove_all(m_state);
        fs::create_directories(m_state);
        ::setenv("XDG_STATE_HOME", m_state.c_str(), 1);
    }
    void TearDown() override
    {
        fs::remove_all(m_dir);
        fs::remove_all(m_state);
    }

    fs::path at(const std::string& name) const { return m_dir / name; }
    void put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(at(name), std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) const
    {
        std::ifstream in(at(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> names() const
    {
        std::set<std::string> s;
        for (const auto& e : fs::directory_iterator(m_dir))
            s.insert(e.path().filename().string());
        return s;
    }
    // Runs `body` under a file-size limit of `bytes`, with SIGXFSZ ignored so that the limit shows as
    // a failed write (EFBIG) as a full disk would.
    static void underSizeLimit(rlim_t bytes, const std::function<void()>& body)
    {
        auto old = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = bytes;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        try {
            body();
        } catch (...) {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, old);
            throw;
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old);
    }

    fs::path m_dir, m_state;
};

TEST_F(Writes, ASetReplacesAllItsFilesTogether)
{
    put("a.doc", "old a");
    put("b.doc", "old b");
    {
        FileSet set;
        set.add(at("a.doc")).write("new a");
        set.add(at("b.doc")).write("new b");
        EXPECT_EQ(get("a.doc"), "old a"); // nothing is in place before the commit
        set.commit();
    }
    EXPECT_EQ(get("a.doc"), "new a");
    EXPECT_EQ(get("b.doc"), "new b");
    EXPECT_EQ(names(), (std::set<std::string>{"a.doc", "b.doc"}));
}

// A large file whose pages are let go as they reach the disk comes out whole, every byte where it
// was written; cut short by a failed write it leaves the old file as it was.
TEST_F(Writes, AFileWhosePagesAreLetGoComesOutWholeOrNotAtAll)
{
    constexpr std::size_t Piece = 4 << 20, Pieces = 48; // well past the pages kept in flight
    auto piece = [](std::size_t i) { return std::string(Piece - 1, static_cast<char>('a' + i % 26)) + '\n'; };
    put("big.dat", "old");
    {
        ReplaceBeside out(at("big.dat"));
        out.output().letGoOfWrittenPages();
        for (std::size_t i = 0; i < Pieces; ++i)
            out.write(piece(i).data(), Piece);
        out.write("end", 3);
        out.commit();
    }
    const std::string whole = get("big.dat");
    ASSERT_EQ(whole.size(), Pieces * Piece + 3);
    for (std::size_t i = 0; i < Pieces; ++i)
        ASSERT_EQ(whole.compare(i * Piece, Piece, piece(i)), 0) << "piece " << i;
    EXPECT_EQ(whole.substr(Pieces * Piece), "end");

    put("big.dat", "old");
    underSizeLimit(Pieces * Piece / 2, [&] {
        ReplaceBeside out(at("big.dat"));
        out.output().letGoOfWrittenPages();
        EXPECT_THROW(
            {
                for (std::size_t i = 0; i < Pieces; ++i)
                    out.write(piece(i).data(), Piece);
                out.commit();
            },
            WriteFailure);
    });
    EXPECT_EQ(get("big.dat"), "old");
    EXPECT_EQ(names(), (std::set<std::string>{"big.dat"}));
}

// Each fault fails the whole set with the file and the reason, and leaves every old file and
// nothing else.
struct SetFault {
    const char* name;
    std::function<void(const fs::path& dir)> arrange;
    const char* file; // the file the failure names
    int err;
};

class SetFaults : public Writes, public ::testing::WithParamInterface<SetFault> {};

TEST_P(SetFaults, LeaveTheOldSet)
{
    put("a.doc", "old a");
    put("b.doc", "old b");
    GetParam().arrange(m_dir);
    const auto before = names();
    bool failed = false;
    try {
        underSizeLimit(std::string(GetParam().name) == "sizeLimit" ? 64 * 1024 : RLIM_INFINITY, [&] {
            FileSet set;
            auto& a = set.add(m_dir / "a.doc");
            auto& b = set.add(m_dir / "b.doc");
            const std::string block(100 * 1024, 'x');
            a.write(block);
            b.write(block);
            set.commit();
        });
    } catch (const WriteFailure& f) {
        failed = true;
        EXPECT_EQ(f.file(), m_dir / GetParam().file);
        EXPECT_EQ(f.error(), GetParam().err) << f.what();
        EXPECT_NE(std::string(f.what()).find(GetParam().file), std::string::npos);
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(get("a.doc"), "old a");
    EXPECT_EQ(names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SetFaults,
    ::testing::Values(
        SetFault{"directoryInTheWay", [](const fs::path& d) { fs::remove(d / "b.doc"), fs::create_directory(d / "b.doc"); },
                 "b.doc", EISDIR},
        SetFault{"sizeLimit", [](const fs::path&) {}, "a.doc", EFBIG}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Writes, AStrayPreparedFileOfAKilledRunIsReused)
{
    put("a.doc", "old");
    put("a.doc.part", "half of a killed run");
    FileSet set;
    set.add(at("a.doc")).write("new");
    set.commit();
    EXPECT_EQ(get("a.doc"), "new");
    EXPECT_EQ(names(), std::set<std::string>{"a.doc"});
}

// A set of n files, the first of them new to the set (so that a rename failing after it must
// remove it, there being no old version to put back), or every one of them with an old version
// (so that a rename failing after the first must put the first one's old version back), committed with every step of the write layer
// made to fail or killed in turn. Whatever the step, after the failure (or after the next start's
// recovery, for a kill) the set is the old one whole or the new one whole, and nothing else is left:
// no prepared file, no old version beside a name, no record.
class EveryStep : public Writes, public ::testing::WithParamInterface<int> {
protected:
    std::string file(int i) const { return "f" + std::to_string(i) + ".doc"; }
    void oldSet(int n)
    {
        for (const auto& e : fs::directory_iterator(m_dir))
            fs::remove_all(e.path());
        for (int i = m_firstOld; i < n; ++i)
            put(file(i), "old " + std::to_string(i));
    }
    // The set's size and whether its first file is old too, from the test's parameter (-n: all old).
    int sized(int param)
    {
        m_firstOld = param < 0 ? 0 : 1;
        return param < 0 ? -param : param;
    }
    int m_firstOld = 1;
    // File i's new content grows with i, so that the files differ in size as well.
    static std::string newContent(int i)
    {
        return "new " + std::to_string(i) + std::string(static_cast<std::size_t>(i) * 1000, '.');
    }
    void commitNewSet(int n)
    {
        FileSet set;
        for (int i = 0; i < n; ++i)
            set.add(at(file(i))).write(newContent(i));
        set.commit();
    }
    // "old", "new" or "mixed"; "left over" when anything else is in the folder.
    std::string setState(int n) const
    {
        std::set<std::string> oldNames, newNames;
        bool isOld = true, isNew = true;
        for (int i = 0; i < n; ++i) {
            newNames.insert(file(i));
            if (i >= m_firstOld)
                oldNames.insert(file(i));
            const std::string now = fs::exists(at(file(i))) ? get(file(i)) : "<none>";
            isOld = isOld && now == (i >= m_firstOld ? "old " + std::to_string(i) : "<none>");
            isNew = isNew && now == newContent(i);
        }
        if (isOld)
            return names() == oldNames ? "old" : "old and more";
        if (isNew)
            return names() == newNames ? "new" : "new and more";
        return "mixed";
    }
    bool noRecords() const { return !fs::exists(m_state) || fs::is_empty(m_state / "melodrion"); }
    std::string stepLine(long n) const
    {
        std::ifstream in(m_state / "steps.log");
        std::string line;
        for (long i = 0; i < n && std::getline(in, line);)
            ++i;
        return line;
    }
};

TEST_P(EveryStep, ThatFailsLeavesTheOldSetAndNothingNew)
{
    const int n = sized(GetParam());
    int failedInTheMiddle = 0;
    long at = 1;
    for (;; ++at) {
        oldSet(n);
        fs::remove(m_state / "steps.log");
        ::setenv("MELODRION_WRITE_FAULT", ("fail:" + std::to_string(at)).c_str(), 1);
        ::setenv("MELODRION_WRITE_STEPS", (m_state / "steps.log").c_str(), 1);
        steps::rearm();
        bool failed = false;
        try {
            commitNewSet(n);
        } catch (const WriteFailure& f) {
            failed = true;
            EXPECT_NE(std::string(f.what()).find("Input/output error"), std::string::npos) << f.what();
        }
        const long taken = steps::taken();
        ::unsetenv("MELODRION_WRITE_FAULT");
        ::unsetenv("MELODRION_WRITE_STEPS");
        steps::rearm();
        if (taken < at)
            break; // every step has been failed once
        const std::string step = stepLine(at);
        // A rename after the first one fails with some of the set already in place.
        if (step.find(" rename ") != std::string::npos && step.find(file(0)) == std::string::npos)
            ++failedInTheMiddle;
        // A step that only tidies up (an old version's removal, a folder's sync) may fail unseen;
        // then the new set stands, whole, and what is left beside it goes at the next start.
        const std::string now = setState(n);
        EXPECT_TRUE(now == (failed ? "old" : "new") || (!failed && now == "new and more"))
            << "step " << step << ": " << now;
        recoverInterruptedWrites();
        EXPECT_EQ(setState(n), failed ? "old" : "new") << "step " << step;
        EXPECT_TRUE(noRecords()) << "step " << step;
    }
    EXPECT_EQ(failedInTheMiddle, n - 1);
    EXPECT_GT(at, 4 * n) << "too few steps: is the seam in the write layer?";
    std::printf("a set of %d files: %ld write steps\n", n, at - 1);
}

TEST_P(EveryStep, ThatIsKilledLeavesTheOldSetOrTheNewOneAfterRecovery)
{
    const int n = sized(GetParam());
    std::set<std::string> seen;
    long at = 1;
    for (;; ++at) {
        oldSet(n);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("MELODRION_WRITE_FAULT", ("kill:" + std::to_string(at)).c_str(), 1);
            steps::rearm();
            try {
                commitNewSet(n);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            break; // the commit ran to its end: every step has been killed at once
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        recoverInterruptedWrites();
        const std::string state = setState(n);
        seen.insert(state);
        EXPECT_TRUE(state == "old" || state == "new") << "killed at step " << at << ": " << state;
        EXPECT_TRUE(noRecords()) << "killed at step " << at;
    }
    EXPECT_EQ(seen, (std::set<std::string>{"old", "new"}));
    EXPECT_GT(at, 4 * n);
}

// A start killed while it recovers a killed set is only a second kill: the start after it still
// leaves the old set or the new one, whole.
TEST_F(EveryStep, ARecoveryKilledAnywhereIsFinishedByTheNextStart)
{
    const int n = 2;
    const auto killedAt = [](long at, const std::function<void()>& body) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("MELODRION_WRITE_FAULT", ("kill:" + std::to_string(at)).c_str(), 1);
            steps::rearm();
            body();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status);
    };
    // The killed states are made again for every kill of the recovery: a copy would not do, as
    // recovery knows the files it acts on by their inodes.
    int recoveriesKilled = 0;
    for (long at = 1;; ++at) {
        oldSet(n);
        if (!killedAt(at, [&] { commitNewSet(n); }))
            break;
        recoverInterruptedWrites();
        for (long during = 1;; ++during) {
            oldSet(n);
            ASSERT_TRUE(killedAt(at, [&] { commitNewSet(n); }));
            if (!killedAt(during, [] { recoverInterruptedWrites(); }))
                break;
            ++recoveriesKilled;
            recoverInterruptedWrites();
            const std::string state = setState(n);
            EXPECT_TRUE(state == "old" || state == "new")
                << "set killed at " << at << ", recovery at " << during << ": " << state;
            EXPECT_TRUE(noRecords());
        }
    }
    EXPECT_GT(recoveriesKilled, 10);
}

// Killed between its renames, a set is finished at the next start, except for a file written at
// its name since the kill (by a program that does not recover first): that newer file stays.
TEST_F(EveryStep, RecoveryNeverPutsTheSetOverAFileWrittenAfterTheKill)
{
    const int n = 3;
    oldSet(n);
    fs::remove(m_state / "steps.log");
    ::setenv("MELODRION_WRITE_STEPS", (m_state / "steps.log").c_str(), 1);
    steps::rearm();
    commitNewSet(n);
    ::unsetenv("MELODRION_WRITE_STEPS");
    steps::rearm();
    long secondRename = 0;
    for (long i = 1, renames = 0; !stepLine(i).empty() && secondRename == 0; ++i)
        if (stepLine(i).find(" rename ") != std::string::npos && ++renames == 2)
            secondRename = i;
    ASSERT_GT(secondRename, 0);
    oldSet(n);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("MELODRION_WRITE_FAULT", ("kill:" + std::to_string(secondRename)).c_str(), 1);
        steps::rearm();
        commitNewSet(n);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(get(file(0)), "new 0"); // in place before the kill
    EXPECT_EQ(get(file(1)), "old 1");
    {
        std::ofstream(at(file(1)), std::ios::app) << " and a name added since";
    }
    recoverInterruptedWrites();
    EXPECT_EQ(get(file(1)), "old 1 and a name added since");
    EXPECT_EQ(get(file(2)), newContent(2));
    EXPECT_EQ(names(), (std::set<std::string>{file(0), file(1), file(2)}));
    EXPECT_TRUE(noRecords());
}

INSTANTIATE_TEST_SUITE_P(Sets, EveryStep, ::testing::Values(2, 10, -2),
                         [](const auto& info) {
                             return info.param < 0 ? std::to_string(-info.param) + "FilesAllOld"
                                                   : std::to_string(info.param) + "Files";
                         });

TEST_F(Writes, AFileBehindALinkIsReplacedWhereItIsAndTheLinkStays)
{
    fs::create_directory(at("elsewhere"));
    put("elsewhere/a.doc", "old");
    fs::create_symlink("elsewhere/a.doc", at("a.doc"));
    ReplaceBeside out(at("a.doc"));
    out.write("new", 3);
    out.commit();
    EXPECT_TRUE(fs::is_symlink(at("a.doc")));
    EXPECT_EQ(get("elsewhere/a.doc"), "new");
    EXPECT_EQ(names(), (std::set<std::string>{"a.doc", "elsewhere"}));
}

TEST_F(Writes, AReplacedFileKeepsItsPermissionBits)
{
    put("a.doc", "old");
    ASSERT_EQ(::chmod(at("a.doc").c_str(), 0600), 0);
    FileSet set;
    set.add(at("a.doc")).write("new");
    set.commit();
    struct stat st {};
    ASSERT_EQ(::stat(at("a.doc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(Writes, ASecondLiveRunOfTheSameFileIsRefused)
{
    FileSet first;
    first.add(at("a.doc")).write("first");
    FileSet second;
    EXPECT_THROW(second.add(at("a.doc")), WriteFailure);
    first.commit();
    EXPECT_EQ(get("a.doc"), "first");
}

// A prepared file is its run's until it is in place: a start settling a killed run's record that
// names the same prepared file (a printout named after the same second, say) finds it held even
// between its close and its rename, and leaves it.
TEST_F(Writes, APreparedFileStaysHeldUntilItIsInPlace)
{
    put("a.doc", "old");
    const fs::path log = m_state / "steps.log";
    ::setenv("MELODRION_WRITE_STEPS", log.c_str(), 1);
    steps::rearm();
    {
        ReplaceBeside out(at("a.doc"));
        out.write("new", 3);
        out.commit();
    }
    ::unsetenv("MELODRION_WRITE_STEPS");
    steps::rearm();
    long renameAt = 0;
    {
        std::ifstream in(log);
        std::string line;
        for (long n = 1; renameAt == 0 && std::getline(in, line); ++n)
            if (line.find(" rename ") != std::string::npos && line.size() >= 5 &&
                line.compare(line.size() - 5, 5, "a.doc") == 0)
                renameAt = n;
    }
    ASSERT_GT(renameAt, 0);
    put("a.doc", "old");
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("MELODRION_WRITE_FAULT", ("stop:" + std::to_string(renameAt)).c_str(), 1);
        steps::rearm();
        ReplaceBeside out(at("a.doc"));
        out.write("newer", 5);
        out.commit();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    const int fd = ::open(at("a.doc.part").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << "the prepared file is there at its rename";
    if (fd >= 0) {
        EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the prepared file is not held at its rename";
        ::close(fd);
    }
    ::kill(child, SIGCONT);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(get("a.doc"), "newer");
    EXPECT_EQ(names(), std::set<std::string>{"a.doc"});
}

namespace {

// Marks a file as written to now, whatever the clock's grain: its time of last write an hour back.
void writtenSince(const fs::path& file)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

} // namespace

// A folder set that keeps an old file coming out the same never puts bytes in the new folder that
// changed after they were compared: an old file written to during its comparison fails the set
// (the old folder stays whole), and nothing written to is ever taken.
TEST_F(Writes, AFolderSetKeepsAnOldFileOnlyAsItWasCompared)
{
    const std::string big(100000, 'x'); // more than one buffer
    {
        FolderSet first(at("site"));
        first.put("a.js", big);
        first.put("b.js", big);
        first.commit();
    }
    {
        FolderSet set(at("site"));
        auto a = set.open("a.js");
        a->write(big.substr(0, 70000)); // compared with the old file and held back
        writtenSince(at("site/a.js"));
        a->write("and then another ending");
        EXPECT_THROW(a->close(), WriteFailure);
    }
    EXPECT_EQ(get("site/a.js"), big);
    EXPECT_FALSE(fs::exists(at("site.part")));

    struct stat was {};
    ASSERT_EQ(::stat(at("site/b.js").c_str(), &was), 0);
    {
        FolderSet set(at("site"));
        set.put("a.js", big); // the same as before: kept
        auto b = set.open("b.js");
        b->write(big);
        writtenSince(at("site/b.js"));
        EXPECT_THROW(b->close(), WriteFailure);
    }
    EXPECT_EQ(get("site/b.js"), big);
    struct stat now {};
    ASSERT_EQ(::stat(at("site/b.js").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_FALSE(fs::exists(at("site.part")));
}

TEST_F(Writes, AnAppendThatFailsCutsEveryFileBack)
{
    put("long.doc", "page 1\r\n");
    put("short.doc", "p1\r\n");
    bool failed = false;
    underSizeLimit(4096, [&] {
        try {
            AppendSet set;
            set.add(at("long.doc")).write(std::string(8000, 'L'));
            set.add(at("short.doc")).write("p2\r\n");
            set.close();
        } catch (const WriteFailure& f) {
            failed = true;
            EXPECT_EQ(f.file(), at("long.doc"));
        }
    });
    EXPECT_TRUE(failed);
    EXPECT_EQ(get("long.doc"), "page 1\r\n");
    EXPECT_EQ(get("short.doc"), "p1\r\n");
}

// A sync waits for whatever else is unwritten on the disk, other programs' writes included: an
// append set syncs a file only when it holds something new since its last sync. An empty file
// made, a file left as it was, and a commit with nothing appended sync nothing; a file that took
// bytes is synced once, before the commit returns.
TEST_F(Writes, AnAppendSetSyncsOnlyAFileThatTookSomething)
{
    put("kept.doc", "page 1\r\n");
    const fs::path log = m_state / "steps.log";
    const auto syncs = [&] {
        std::ifstream in(log);
        std::vector<std::string> synced;
        for (std::string l; std::getline(in, l);)
            if (l.find(" sync ") != std::string::npos)
                synced.push_back(fs::path(l.substr(l.find(" sync ") + 6)).filename().string());
        return synced;
    };
    ::setenv("MELODRION_WRITE_STEPS", log.c_str(), 1);
    steps::rearm();
    createFile(at("new.doc"));
    {
        AppendSet set;
        set.add(at("kept.doc"));
        OutputFile& grown = set.add(at("grown.doc"));
        set.commit();
        EXPECT_EQ(syncs(), std::vector<std::string>{});
        grown.write("page 2\r\n");
        set.commit();
        set.close();
    }
    ::unsetenv("MELODRION_WRITE_STEPS");
    steps::rearm();
    // The record and the folders go to the disk with the first page; of the files, only the one
    // that took it.
    std::vector<std::string> files;
    for (const std::string& name : syncs())
        if (name.ends_with(".doc"))
            files.push_back(name);
    EXPECT_EQ(files, std::vector<std::string>{"grown.doc"});
    EXPECT_EQ(get("new.doc"), "");
    EXPECT_EQ(get("kept.doc"), "page 1\r\n");
    EXPECT_EQ(get("grown.doc"), "page 2\r\n");
}

TEST_F(Writes, AFailedLineAppendLeavesTheListAsItWas)
{
    put("list.txt", std::string(4090, 'x') + "\r\n");
    const std::string before = get("list.txt");
    underSizeLimit(4096, [&] { EXPECT_THROW(appendLine(at("list.txt"), "Telemann"), WriteFailure); });
    EXPECT_EQ(get("list.txt"), before);
    // A file the append created is removed again.
    underSizeLimit(0, [&] { EXPECT_THROW(appendLine(at("new.txt"), "Telemann"), WriteFailure); });
    EXPECT_FALSE(fs::exists(at("new.txt")));
}

// An entry that the system takes only in part leaves the record file as it was: cut back when the
// entry went past the end, its old bytes written back when it replaced an entry in place.
TEST_F(Writes, AnEntryThatCannotBeWrittenWholeLeavesTheFileAsItWas)
{
    const struct {
        const char* name;
        off_t position;
        rlim_t limit;
    } cases[] = {
        {"past the end", 1000, 1200},
        {"in place, across the limit", 500, 700},
    };
    const std::string entry(455, 'n');
    for (const auto& c : cases) {
        const std::string before(1000, 'o');
        put("r.dat", before);
        const int fd = ::open(at("r.dat").c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        underSizeLimit(c.limit, [&] {
            EXPECT_THROW(writeWholeAt(fd, c.position, entry.data(), entry.size(), at("r.dat")), WriteFailure) << c.name;
        });
        ::close(fd);
        EXPECT_EQ(get("r.dat"), before) << c.name;
    }
}

} // namespace

namespace {

// Recovery's own checks, each on a record as a killed run leaves it in the state folder.
class RecoveryChecks : public Writes {
protected:
    void plant(char kind, const std::string& items) const
    {
        fs::create_directories(fs::path(m_state) / "melodrion");
        const fs::path record = fs::path(m_state) / "melodrion" / ".melodrion-record-999999-0-W";
        std::ofstream(record, std::ios::binary) << "melodrion-record 1 " << kind << "\n" << items;
        fs::permissions(record, fs::perms::owner_read | fs::perms::owner_write);
    }
    // An entry written in place at 455, its old bytes all 'B', its new ones all 'N'.
    std::string entryItem(const fs::path& file, dev_t dev) const
    {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        std::string item = "W";
        putField(item, file.string());
        putField(item, std::to_string(static_cast<unsigned long long>(dev)));
        putField(item, std::to_string(static_cast<unsigned long long>(st.st_ino)));
        putNumber(item, 455);
        putNumber(item, 3 * 455);
        putField(item, std::string(455, 'B'));
        putField(item, std::string(455, 'N'));
        return item + "\n";
    }
    // Three entries, the second torn where the disk's 512-byte block ends: new bytes before it.
    void tornEntry() const
    {
        put("Melodrion.dat", std::string(455, 'A') + std::string(57, 'N') + std::string(398, 'B') + std::string(455, 'C'));
    }
    bool noRecords() const { return fs::is_empty(fs::path(m_state) / "melodrion"); }
};

TEST_F(RecoveryChecks, AnEntryTornInPlaceAtTheSameLengthGetsItsOldBytesBack)
{
    tornEntry();
    struct stat st {};
    ASSERT_EQ(::stat(at("Melodrion.dat").c_str(), &st), 0);
    plant('W', entryItem(at("Melodrion.dat"), st.st_dev));
    recoverInterruptedWrites();
    EXPECT_EQ(get("Melodrion.dat"), std::string(455, 'A') + std::string(455, 'B') + std::string(455, 'C'));
    EXPECT_TRUE(noRecords());
}

TEST_F(RecoveryChecks, AFileWhoseInodeMatchesOnAnotherDeviceIsNeverActedOn)
{
    tornEntry();
    struct stat st {};
    ASSERT_EQ(::stat(at("Melodrion.dat").c_str(), &st), 0);
    plant('W', entryItem(at("Melodrion.dat"), st.st_dev + 1));
    const std::string before = get("Melodrion.dat");
    recoverInterruptedWrites();
    EXPECT_EQ(get("Melodrion.dat"), before);

    // A set whose prepared file has the recorded inode, on another device: not put in place.
    put("f.doc", "old");
    put("f.doc.part", "new");
    std::string items = "P";
    putField(items, at("f.doc.part").string());
    putField(items, at("f.doc").string());
    items += "\nC";
    putNumber(items, 0);
    FileVersion prepared = FileVersion::of(at("f.doc.part"));
    prepared.dev += 1;
    putVersion(items, prepared);
    putVersion(items, FileVersion::of(at("f.doc")));
    items += "\nE";
    putNumber(items, 1);
    plant('S', items + "\n");
    recoverInterruptedWrites();
    EXPECT_EQ(get("f.doc"), "old");
    EXPECT_EQ(get("f.doc.part"), "new") << "not the file the record names: not removed either";
    EXPECT_TRUE(noRecords());
}

} // namespace

namespace {

// A record exists under its own name only once it is complete and locked; until then it has a name
// no start acts on, and a start removes such a name only when no live run holds it.
TEST_F(RecoveryChecks, ARecordBeingMadeOrLiveIsNeverTakenByAnotherStart)
{
    put("f.doc", "old");
    const fs::path folder = fs::path(m_state) / "melodrion";
    fs::create_directories(folder);
    WriteRecord live('S', at("f.doc"));
    std::string item = "P";
    putField(item, at("f.doc.part").string());
    putField(item, at("f.doc").string());
    live.append(item + "\n");
    // A record half made by a live run (locked), and one a killed run left (not locked).
    const fs::path making = folder / ".melodrion-new-record-1-0-S", dead = folder / ".melodrion-new-record-2-0-S";
    std::ofstream(making) << "melodrion-record 1 S\n";
    std::ofstream(dead) << "melodrion-record 1 S\n";
    const int held = ::open(making.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        recoverInterruptedWrites(); // another program starting
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(fs::exists(live.path()));
    EXPECT_TRUE(fs::exists(making));
    EXPECT_FALSE(fs::exists(dead));
    ::close(held);
    live.remove();
    fs::remove(making);
}

} // namespace

namespace {

// In a folder others may write (sticky), another user's link where a file is written is not
// followed: a set puts its file in the link's place, an append is refused; the file the link leads
// to is never touched. The user's own link there is still followed.
TEST_F(Writes, AnotherUsersLinkInAStickyFolderIsNeverFollowed)
{
    put("mine.txt", "my own file");
    fs::create_directories(at("shared"));
    ASSERT_EQ(::chmod(at("shared").c_str(), 01777), 0);
    fs::create_symlink(at("mine.txt"), at("shared/out.doc"));
    ASSERT_EQ(::lchown(at("shared/out.doc").c_str(), 65534, 65534), 0);
    try {
        appendLine(at("shared/out.doc"), "a line");
        ADD_FAILURE() << "appended through another user's link";
    } catch (const WriteFailure& f) {
        EXPECT_NE(std::string(f.what()).find("another user's link"), std::string::npos) << f.what();
    }
    {
        ReplaceBeside out(at("shared/out.doc"));
        out.write("new", 3);
        out.commit();
    }
    EXPECT_EQ(get("mine.txt"), "my own file");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at("shared/out.doc"))));
    EXPECT_EQ(get("shared/out.doc"), "new");
    // One's own link in the same folder leads on as everywhere.
    fs::remove(at("shared/out.doc"));
    fs::create_symlink(at("mine.txt"), at("shared/out.doc"));
    {
        ReplaceBeside out(at("shared/out.doc"));
        out.write("through", 7);
        out.commit();
    }
    EXPECT_EQ(get("mine.txt"), "through");
    EXPECT_TRUE(fs::is_symlink(at("shared/out.doc")));
}

} // namespace
