#include "framework/file_set.h"
#include "framework/text_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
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
    }
    void TearDown() override { fs::remove_all(m_dir); }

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

    fs::path m_dir;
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

// The states a commit of two files leaves when killed: between its renames (a.doc already new,
// b.doc still old and prepared beside), or after them while removing the old versions (both new,
// b.doc's old version still there). The next set of the same files, failing or not, leaves the
// old pair or the new one, never one of each.
struct KilledCommit {
    const char* name;
    bool afterRenames;
};

class KilledCommits : public Writes, public ::testing::WithParamInterface<KilledCommit> {
protected:
    void killedState()
    {
        if (GetParam().afterRenames) {
            put("a.doc", "new a");
            put("b.doc", "new b");
            put("b.doc.prev", "old b");
        } else {
            put("a.doc", "new a");
            put("a.doc.prev", "old a");
            put("b.doc", "old b");
            ASSERT_EQ(::link(at("b.doc").c_str(), at("b.doc.prev").c_str()), 0);
            put("b.doc.part", "new b");
        }
    }
    std::string pair() const { return get("a.doc") + " / " + get("b.doc"); }
    std::string killedPair() const { return GetParam().afterRenames ? "new a / new b" : "old a / old b"; }
};

TEST_P(KilledCommits, ANextSetThatFailsLeavesOneWholePair)
{
    killedState();
    {
        FileSet set;
        set.add(at("a.doc")).write("third a");
        set.add(at("b.doc")).write("third b");
        set.abandon();
    }
    EXPECT_EQ(pair(), killedPair());
    for (const auto& n : names())
        EXPECT_EQ(n.find(".part"), std::string::npos) << n;
}

TEST_P(KilledCommits, ANextSetThatFailsHalfwayLeavesOneWholePair)
{
    killedState();
    fs::create_directory(at("c.doc"));
    {
        FileSet set;
        set.add(at("a.doc")).write("third a");
        set.add(at("b.doc")).write("third b");
        EXPECT_THROW(set.add(at("c.doc")), WriteFailure);
    }
    EXPECT_EQ(pair(), killedPair());
}

TEST_P(KilledCommits, ANextSetThatCommitsLeavesItsPairAlone)
{
    killedState();
    FileSet set;
    set.add(at("a.doc")).write("third a");
    set.add(at("b.doc")).write("third b");
    set.commit();
    EXPECT_EQ(pair(), "third a / third b");
    EXPECT_EQ(names(), (std::set<std::string>{"a.doc", "b.doc"}));
}

INSTANTIATE_TEST_SUITE_P(Writes, KilledCommits,
                         ::testing::Values(KilledCommit{"BetweenRenames", false}, KilledCommit{"AfterRenames", true}),
                         [](const auto& info) { return std::string(info.param.name); });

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
