// Write records that no run of this user left, planted beside a catalogue: none of them is acted
// on. A start says once which record it left alone and why, the file the record names outside the
// catalogue folder stays as it was, and later starts work.
#include "tool_fixture.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace melodrion::testing;
namespace fs = std::filesystem;

namespace {

constexpr uid_t OtherUser = 65534;

void field(std::string& item, const std::string& f)
{
    item += ' ';
    item += std::to_string(f.size());
    item += ':';
    item += f;
}

void version(std::string& item, const fs::path& p)
{
    struct stat st {};
    const bool there = ::lstat(p.c_str(), &st) == 0;
    field(item, there ? "1" : "0");
    field(item, std::to_string(st.st_dev));
    field(item, std::to_string(st.st_ino));
    field(item, std::to_string(st.st_size));
    field(item, std::to_string(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec));
}

// A complete record of a set that puts `prepared` in place of `target`: what a killed run between
// its sync and its renames leaves, and what a start on main put in place without a question.
std::string setRecord(const std::string& prepared, const std::string& target)
{
    std::string r = "melodrion-record 1 S\nP";
    field(r, prepared);
    field(r, target);
    r += "\nC";
    field(r, "0");
    version(r, prepared);
    version(r, target);
    r += "\nE";
    field(r, "1");
    return r + "\n";
}

struct Planted {
    const char* name;
    mode_t folderMode;
    std::function<void(ToolTest&, const fs::path& record, const fs::path& victim)> plant;
    const char* reason; // what the start says of it
    bool setAside;      // the user's own, renamed so that later starts leave it alone silently
};

void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }

class PlantedRecords : public ToolTest, public ::testing::WithParamInterface<Planted> {};

void write(const fs::path& p, const std::string& bytes, mode_t mode = 0600)
{
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << p;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::fchmod(fd, mode);
    ::close(fd);
}

// The other user's file at the record's folder, and a record putting it over the victim.
void hostile(ToolTest& t, const fs::path& record, const fs::path& victim, uid_t owner, mode_t mode = 0600)
{
    const fs::path evil = record.parent_path() / "evil.part";
    write(evil, "the other user's bytes");
    ASSERT_EQ(::chown(evil.c_str(), owner, owner), 0);
    write(record, setRecord(evil.string(), victim.string()), mode);
    ASSERT_EQ(::chown(record.c_str(), owner, owner), 0);
    (void)t;
}

const Planted Cases[] = {
    {"AnotherUsersInAFolderAllMayWrite", 0777,
     [](ToolTest& t, const fs::path& r, const fs::path& v) { hostile(t, r, v, OtherUser); },
     "it belongs to another user (uid 65534)", false},
    {"AnotherUsersInAStickyFolder", 01777,
     [](ToolTest& t, const fs::path& r, const fs::path& v) { hostile(t, r, v, OtherUser); },
     "it belongs to another user (uid 65534)", false},
    {"AnotherUsersInAFolderOfMine", 0755,
     [](ToolTest& t, const fs::path& r, const fs::path& v) { hostile(t, r, v, OtherUser); },
     "it belongs to another user (uid 65534)", false},
    {"MineNamingAFileOutside", 0755,
     [](ToolTest& t, const fs::path& r, const fs::path& v) { hostile(t, r, v, ::geteuid()); },
     "a file outside the folder it stands in", true},
    {"MineOthersMayWrite", 0755,
     [](ToolTest& t, const fs::path& r, const fs::path& v) { hostile(t, r, v, ::geteuid(), 0666); },
     "others may write it", true},
    {"MineWithRelativeNames", 0755,
     [](ToolTest&, const fs::path& r, const fs::path&) {
         write(r.parent_path() / "evil.part", "new bytes");
         write(r, setRecord("cat/evil.part", "victim/precious.txt"));
     },
     "which is not a whole name from the root", true},
    {"ALinkAtItsName", 0755,
     [](ToolTest&, const fs::path& r, const fs::path& v) {
         const fs::path elsewhere = v.parent_path() / "record";
         write(v.parent_path() / "evil.part", "new bytes");
         write(elsewhere, setRecord((v.parent_path() / "evil.part").string(), v.string()));
         fs::create_symlink(elsewhere, r);
     },
     "it is a symbolic link, not a file", false},
    {"ANamedPipeAtItsName", 0755,
     [](ToolTest&, const fs::path& r, const fs::path&) { ASSERT_EQ(::mkfifo(r.c_str(), 0600), 0); },
     "it is not a file", false},
    {"AFolderAtItsName", 0755, [](ToolTest&, const fs::path& r, const fs::path&) { fs::create_directory(r); },
     "it is a folder, not a file", false},
    {"Garbage", 0755,
     [](ToolTest&, const fs::path& r, const fs::path&) { write(r, std::string("\x7f" "ELF and then some\n", 19)); },
     "it is not a record of this program", true},
    {"AHugeSparseOne", 0755,
     [](ToolTest&, const fs::path& r, const fs::path& v) {
         write(r, setRecord((r.parent_path() / "evil.part").string(), v.string()));
         ASSERT_EQ(::truncate(r.c_str(), 3LL << 30), 0);
     },
     "bytes it is larger than any record", true},
};

TEST_P(PlantedRecords, AreNeverActedOnAndToldOnce)
{
    const Planted& c = GetParam();
    writeFile("cat/Melodrion.dat", entryOf({"CD 1", "Brahms", "Symphony 1", "BPO", "", "DG"}));
    writeFile("victim/precious.txt", "my own bytes");
    fs::permissions(path("victim/precious.txt"), fs::perms::owner_read | fs::perms::owner_write);
    const fs::path record = path("cat") / ".melodrion-record-4242-0-S";
    c.plant(*this, record, path("victim/precious.txt"));
    ASSERT_EQ(::chmod(path("cat").c_str(), c.folderMode), 0);
    const std::string env = "XDG_STATE_HOME='" + path("state").string() + "'";

    const ToolRun first = tool("info cat/Melodrion.dat", env);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("the write record " + record.string() + " was not acted on"), std::string::npos)
        << first.err;
    EXPECT_NE(first.err.find(c.reason), std::string::npos) << first.err;
    EXPECT_EQ(readFile("victim/precious.txt"), "my own bytes");
    struct stat st {};
    ASSERT_EQ(::stat(path("victim/precious.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    const ToolRun later = tool("info cat/Melodrion.dat", env);
    EXPECT_EQ(later.status, 0) << later.err;
    EXPECT_NE(later.out.find("1"), std::string::npos);
    if (c.setAside) {
        EXPECT_EQ(later.err, "") << "told again";
        EXPECT_FALSE(fs::exists(fs::symlink_status(record)));
        EXPECT_TRUE(fs::exists(path("cat") / ".melodrion-set-aside-4242-0-S"));
    } else {
        EXPECT_TRUE(fs::exists(fs::symlink_status(record))) << "another's record is left to its own runs";
    }
    EXPECT_EQ(readFile("victim/precious.txt"), "my own bytes");
    // A write of the catalogue still works beside what was left.
    const ToolRun sort = tool("sort --by identity cat/Melodrion.dat", env);
    EXPECT_EQ(sort.status, 0) << sort.err;
    ::chmod(path("cat").c_str(), 0755);
    if (fs::is_regular_file(fs::symlink_status(record)) || fs::is_regular_file(path("cat") / ".melodrion-set-aside-4242-0-S"))
        ::truncate((fs::exists(record) ? record : path("cat") / ".melodrion-set-aside-4242-0-S").c_str(), 0);
}

INSTANTIATE_TEST_SUITE_P(Records, PlantedRecords, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
