// Every command that writes, under real faults: what it tells and what it leaves on disk. A
// folder in the way and a file-size limit work as root; a read-only folder runs the driver as
// nobody (skipped where that cannot be done).
#include "harness.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace melodrion::testing;
namespace fs = std::filesystem;

namespace {

// Relative to the working directory, with a closing slash so that a file name can be added
// directly. The space in it is why the shell commands below quote their paths.
const std::string Dir = "drive_c/Program Files/Melodrion400/";

// Each entry takes 455 bytes in the record file, so `n` also sets its size: 2 entries give 910
// bytes, 9 give 4,095 and 12 give 5,460. Several tests choose `n` to land just under or over a
// limit.
std::vector<Entry> brahms(int n)
{
    std::vector<Entry> e;
    for (int i = 1; i <= n; ++i)
        e.push_back({"CD " + std::to_string(i), "Brahms", "Symphony " + std::to_string(i), "BPO", "Solo", "DG"});
    return e;
}

// Each fault brings its own system reason, which the tests look for in the message: "Is a
// directory", "File too large", "Permission denied" and "No space left on device", in this order.
enum class Fault { FolderInTheWay, SizeLimit, ReadOnlyFolder, FullDisk };

// A small tmpfs over a folder stands for a full disk; unmounted when the test ends.
class SmallDisk {
public:
    // False means that no tmpfs could be mounted, and the callers then skip. A mount hides
    // whatever the folder held before, so files a test needs there must be written after it.
    bool mount(const fs::path& folder, const std::string& size)
    {
        fs::create_directories(folder);
        const std::string cmd = "mount -t tmpfs -o size=" + size + " melodrion-test '" + folder.string() + "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0)
            return false;
        // Set only once the mount has succeeded, so the destructor never unmounts a folder this
        // object did not mount.
        m_folder = folder;
        return true;
    }
    ~SmallDisk()
    {
        // The `!` is there because a plain cast to void does not silence GCC's warning about an
        // ignored result.
        if (!m_folder.empty())
            (void)!std::system(("umount '" + m_folder.string() + "'").c_str());
    }

private:
    fs::path m_folder;
};

// Shared ground for the fault tests: set up the files, put the fault in place, take disk(), run
// the driver and compare with a second disk(). Since the snapshot covers the whole working
// directory, a changed byte, a lost file and a leftover temporary file all show as a difference.
class WriteFaults : public ScenarioTest {
protected:
    // Every file under the working directory with its bytes (folders as "<dir>").
    std::map<std::string, std::string> disk() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(m_dir)) {
            const std::string name = fs::relative(e.path(), m_dir).string();
            // The script is the test's own input, so a change to it must not count as something
            // the program wrote.
            if (name == "scenario.txt")
                continue;
            // Folders are listed too, so an empty one left behind, or a file put in place of one,
            // is noticed.
            files[name] = e.is_directory() ? "<dir>" : readFile(name);
        }
        return files;
    }
    // The shell prefix that runs the driver with `folder` read-only (as nobody when run by root), or
    // empty when root cannot run it as nobody here (then the test skips, with asNobody's reason).
    std::string readOnly(const std::string& folder)
    {
        // Permission bits bind an ordinary user, so here taking the write bits away is enough and
        // no change of user is needed.
        if (::geteuid() != 0) {
            fs::permissions(m_dir / folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
            // One space, not an empty string: it adds nothing to the command, while empty would
            // tell the caller to skip.
            return " ";
        }
        // Root passes over permission bits, so the fault only exists for a driver run as another
        // user.
        if (asNobody().prefix.empty())
            return "";
        // The tree was made by root, so nobody needs every part of it opened. The recursive walk
        // does not visit its own starting folder, which is why that one is opened separately.
        fs::permissions(m_dir, fs::perms::all, fs::perm_options::add);
        for (const auto& e : fs::recursive_directory_iterator(m_dir))
            fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
        // This has to follow the opening above, which would otherwise give the write bits back.
        // Only the folder's own bits go: files in it can still be written, but none can be
        // created, renamed or removed there.
        fs::permissions(m_dir / folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        return asNobody().prefix;
    }
    // Makes the folders the program makes at its start, so that a fault can be put into them.
    void started() { ASSERT_EQ(run("").status, 0); }
};

// The box that tells a failure: its text holds the file and the reason.
bool toldWith(const ScriptRun& r, const std::string& head, const std::string& file, const std::string& reason)
{
    // All the pieces must stand in one and the same box; a head in one message and a reason in
    // another do not count.
    for (const auto& l : r.starting("message "))
        if (l.find("icon=error") != std::string::npos && l.find(head) != std::string::npos &&
            l.find(file) != std::string::npos && l.find(reason) != std::string::npos)
            return true;
    return false;
}

// The counterpart of toldWith() for failures shown in the status bar of the multi window, where
// there is no icon to check.
bool statusWith(const ScriptRun& r, const std::string& head, const std::string& file, const std::string& reason)
{
    for (const auto& l : r.starting("status frmMulti 2 "))
        if (l.find(head) != std::string::npos && l.find(file) != std::string::npos && l.find(reason) != std::string::npos)
            return true;
    return false;
}

// --- Export by Composer / by Identity ------------------------------------------------------

struct ExportFault {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* key;
    const char* fullFile;
    const char* shortFile;
    Fault fault;
    // In the folder-in-the-way cases this is also where the test puts the folder.
    const char* file;   // the file the failure names
    const char* reason; // the system's reason
};

class ExportFaults : public WriteFaults, public ::testing::WithParamInterface<ExportFault> {
protected:
    // A member rather than a local of the test, so the disk stays mounted until the fixture is
    // destroyed.
    SmallDisk m_disk;
};

TEST_P(ExportFaults, AreToldAndKeepTheOldPair)
{
    const auto& c = GetParam();
    // The full-disk case needs a listing that outgrows 16 KiB; for the others 12 entries are
    // enough.
    writeCatalog(brahms(c.fault == Fault::FullDisk ? 400 : 12));
    started();
    writeFile(Dir + c.fullFile, "old full listing\r\n");
    writeFile(Dir + c.shortFile, "old short listing\r\n");
    std::string prefix;
    if (c.fault == Fault::FolderInTheWay) {
        // create_directory fails where a plain file already has the name, so the old listing goes
        // first.
        removeFile(Dir + c.file);
        fs::create_directory(m_dir / Dir / c.file);
    } else if (c.fault == Fault::SizeLimit) {
        prefix = "ulimit -f 2 &&"; // 2 KiB: the old files fit, the new full listing does not
    } else if (c.fault == Fault::FullDisk) {
        removeFile(Dir + c.fullFile);
        removeFile(Dir + c.shortFile);
        if (!m_disk.mount(m_dir / Dir, "16k"))
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root in a system that allows it)";
        // The new disk is empty and hides what the first start made, so the program has to make
        // its folders again before the old pair is written.
        started();
        writeFile(Dir + c.fullFile, "old full listing\r\n");
        writeFile(Dir + c.shortFile, "old short listing\r\n");
    } else {
        prefix = readOnly(Dir);
        if (prefix.empty())
            GTEST_SKIP() << "root cannot test a read-only folder: " << asNobody().unavailable;
    }
    // Taken with the fault already in place, so the blocking folder is itself part of what must
    // survive.
    const auto before = disk();
    auto r = run(std::string("click cmdMulti\npress OK\ntype \"\"\nkey ") + c.key + "\n", prefix);
    // A failed export is told to the user and the program carries on; it must not end the run. For
    // the size limit that also means outliving SIGXFSZ, which by default kills a process that
    // writes past the limit.
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(toldWith(r, "The Collection could not be Exported", c.file, c.reason)) << r.transcript;
    EXPECT_EQ(r.transcript.find("have been Saved at"), std::string::npos) << r.transcript;
    EXPECT_EQ(disk(), before); // the old pair, the folder in the way, and nothing beside them
}

// The Composer case blocks the short listing and the Identity case the full one. Either way the
// file that could have been written must keep its old bytes as well, so the pair changes together
// or not at all.
INSTANTIATE_TEST_SUITE_P(
    Commands, ExportFaults,
    ::testing::Values(
        ExportFault{"ComposerFolderInTheWay", "Ctrl+C", "Collection.doc", "ShortCollect.doc", Fault::FolderInTheWay,
                    "ShortCollect.doc", "Is a directory"},
        ExportFault{"ComposerSizeLimit", "Ctrl+C", "Collection.doc", "ShortCollect.doc", Fault::SizeLimit,
                    "Collection.doc", "File too large"},
        ExportFault{"ComposerReadOnlyFolder", "Ctrl+C", "Collection.doc", "ShortCollect.doc", Fault::ReadOnlyFolder,
                    "Collection.doc", "Permission denied"},
        ExportFault{"IdentityFolderInTheWay", "Ctrl+I", "IdCollection.doc", "IdShortCollect.doc",
                    Fault::FolderInTheWay, "IdCollection.doc", "Is a directory"},
        ExportFault{"IdentitySizeLimit", "Ctrl+I", "IdCollection.doc", "IdShortCollect.doc", Fault::SizeLimit,
                    "IdCollection.doc", "File too large"},
        ExportFault{"IdentityReadOnlyFolder", "Ctrl+I", "IdCollection.doc", "IdShortCollect.doc",
                    Fault::ReadOnlyFolder, "IdCollection.doc", "Permission denied"},
        ExportFault{"ComposerFullDisk", "Ctrl+C", "Collection.doc", "ShortCollect.doc", Fault::FullDisk,
                    "Collection.doc", "No space left on device"},
        ExportFault{"IdentityFullDisk", "Ctrl+I", "IdCollection.doc", "IdShortCollect.doc", Fault::FullDisk,
                    "IdCollection.doc", "No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A result page saved: answer No at the page questions, and Save Shown -----------------

struct PageFault {
    const char* name;
    const char* script; // after the multi window is loaded
    Fault fault;
    // The file the status bar must name, and the place of the folder in the folder-in-the-way
    // cases.
    const char* file;
    const char* reason;
};

class PageFaults : public WriteFaults, public ::testing::WithParamInterface<PageFault> {
protected:
    SmallDisk m_disk;
};

TEST_P(PageFaults, AreToldInTheStatusBarAndAddNothing)
{
    const auto& c = GetParam();
    writeCatalog(brahms(11));
    started();
    std::string prefix;
    if (c.fault == Fault::FolderInTheWay) {
        fs::create_directory(m_dir / Dir / c.file);
    } else if (c.fault == Fault::SizeLimit) {
        prefix = "ulimit -f 1 &&"; // a page of long lines is more than 1 KiB
    } else if (c.fault == Fault::FullDisk) {
        if (!m_disk.mount(m_dir / Dir, "4k")) // a page of long lines is more than 4 KiB
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root in a system that allows it)";
        // The mount hid the folders of the first start, so they are made again on the small disk.
        started();
    } else {
        prefix = readOnly(Dir);
        if (prefix.empty())
            GTEST_SKIP() << "root cannot test a read-only folder: " << asNobody().unavailable;
    }
    auto r = run(std::string("click cmdMulti\n") + c.script, prefix);
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(statusWith(r, "could NOT be recorded", c.file, c.reason)) << r.transcript;
    EXPECT_EQ(r.transcript.find("were recorded in file"), std::string::npos) << r.transcript;
    // Neither file took any part of a page: both are as the search left them, empty or absent.
    for (const char* f : {"MySearch.doc", "SearchShort.doc"}) {
        const fs::path p = m_dir / Dir / f;
        // An absent file and the blocking folder pass here; a plain file must be empty. With
        // SearchShort.doc blocked, this catches a page that went into MySearch.doc alone.
        if (fs::is_regular_file(p)) {
            EXPECT_EQ(fs::file_size(p), 0u) << f;
        }
    }
    if (c.fault == Fault::FolderInTheWay) {
        EXPECT_TRUE(fs::is_directory(m_dir / Dir / c.file)); // never removed
    }
    // No half-written page may stay behind under a temporary name either.
    for (const auto& e : fs::directory_iterator(m_dir / Dir))
        EXPECT_EQ(e.path().extension() == ".part", false) << e.path();
}

// The answers stand before F6 because a script must have them ready when the key brings up the
// questions.
const char* const PageNo = "type \"Brahms\"\npress No\npress No\nkey F6\n";
// Cancel leaves the page questions without saving, so the write under test is the one Ctrl+S asks
// for.
const char* const SaveShown = "type \"Brahms\"\npress Cancel\nkey F6\nkey Ctrl+S\n";

INSTANTIATE_TEST_SUITE_P(
    Commands, PageFaults,
    ::testing::Values(PageFault{"PageNoShortFileFolderInTheWay", PageNo, Fault::FolderInTheWay, "SearchShort.doc",
                                "Is a directory"},
                      PageFault{"PageNoSizeLimit", PageNo, Fault::SizeLimit, "MySearch.doc", "File too large"},
                      PageFault{"PageNoReadOnlyFolder", PageNo, Fault::ReadOnlyFolder, "MySearch.doc",
                                "Permission denied"},
                      PageFault{"SaveShownLongFileFolderInTheWay", SaveShown, Fault::FolderInTheWay, "MySearch.doc",
                                "Is a directory"},
                      PageFault{"SaveShownSizeLimit", SaveShown, Fault::SizeLimit, "MySearch.doc", "File too large"},
                      PageFault{"PageNoFullDisk", PageNo, Fault::FullDisk, "MySearch.doc", "No space left on device"},
                      PageFault{"SaveShownFullDisk", SaveShown, Fault::FullDisk, "MySearch.doc",
                                "No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the result files already exist and stay writable although their folder is read-only. The
// search cannot remove them but can still replace their contents, so unlike the read-only page
// case above it must succeed.
TEST_F(WriteFaults, ASearchInAReadOnlyFolderNeverAddsItsPagesToAnEarlierSearchs)
{
    writeCatalog(brahms(11));
    started();
    const std::string search = std::string("click cmdMulti\n") + PageNo;
    // A run without a fault supplies the expected pages.
    ASSERT_EQ(run(search).status, 0);
    const std::string longPages = readFile(Dir + "MySearch.doc"), shortPages = readFile(Dir + "SearchShort.doc");
    // Guards the comparison at the end, which two empty files would also pass.
    ASSERT_FALSE(longPages.empty());
    // An earlier search's results, which the folder no longer lets the search remove.
    writeFile(Dir + "MySearch.doc", "an earlier search\r\n");
    writeFile(Dir + "SearchShort.doc", "an earlier search\r\n");
    const std::string prefix = readOnly(Dir);
    if (prefix.empty())
        GTEST_SKIP() << "root cannot test a read-only folder: " << asNobody().unavailable;
    auto r = run(search, prefix);
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_NE(r.transcript.find("were recorded in file"), std::string::npos) << r.transcript;
    // Exactly the bytes of the undisturbed run: the earlier text is gone and no page was added
    // after it.
    EXPECT_EQ(readFile(Dir + "MySearch.doc"), longPages);
    EXPECT_EQ(readFile(Dir + "SearchShort.doc"), shortPages);
}

// --- Appends: Add to a list, New entry -----------------------------------------------------

TEST_F(WriteFaults, AddToAListUnderASizeLimitLeavesTheListByteForByte)
{
    writeFile("Labels.txt", "DG\r\n" + std::string(1000, 'x') + "\r\n"); // 1006 bytes: the line does not fit
    const std::string before = readFile("Labels.txt");
    // The limit is set in the shell that starts the driver, so the test's own writes are not bound
    // by it. The name alone has 32 characters, and 1006 + 32 = 1038 is already past 1024.
    auto r = run("set Combo9 \"Deutsche Grammophon Gesellschaft\"\nclick Command9\nstate\n", "ulimit -f 1 &&");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(toldWith(r, "The list file Labels.txt could not be written", "Labels.txt", "File too large"))
        << r.transcript;
    EXPECT_EQ(r.transcript.find("has been added"), std::string::npos);
    EXPECT_EQ(readFile("Labels.txt"), before);
    // Two items, DG and the long line: the name that was not saved must not appear in the window's
    // list either, though it stays in the box as typed.
    EXPECT_TRUE(r.has("control frmIstoriki.Combo9 text=\"Deutsche Grammophon Gesellschaft\" visible=1 enabled=1 items=2"))
        << r.transcript;
}

TEST_F(WriteFaults, ANewEntryThatDoesNotFitLeavesTheFileAndTheCountAsTheyWere)
{
    writeCatalog(brahms(2)); // 910 bytes; a third entry passes the 1 KiB limit
    const std::string before = readFile("Melodrion.dat");
    // A third entry would bring the file to 910 + 455 = 1365 bytes.
    auto r = run("key F12\nstate\n", "ulimit -f 1 &&");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(toldWith(r, "Opus Number 3 could not be saved", "Melodrion.dat", "File too large")) << r.transcript;
    EXPECT_EQ(readFile("Melodrion.dat"), before);
    // Neither the position nor the total may move on to the entry that was refused; the window
    // still shows 1 of 2.
    EXPECT_FALSE(r.has(caption(3, 3))) << r.transcript;
    EXPECT_TRUE(r.has("state frmIstoriki caption=\"Melodrion 5.0x64 - My Music Collection - Opus No:  1  of  2\" "
                      "width=11250 height=5500"))
        << r.transcript;
}

// The same two appends on a full disk: a small tmpfs over the working directory, filled up.
struct FullDiskAppend {
    const char* name;
    const char* script;
    // The entry number in the head depends on how many entries the test writes first.
    const char* head; // what the error box begins with
    const char* file;
};

// Unlike the other full-disk cases, this one mounts over the working directory itself, so the disk
// must be gone before the base class tidies up.
class AppendsOnAFullDisk : public WriteFaults, public ::testing::WithParamInterface<FullDiskAppend> {
protected:
    void TearDown() override
    {
        m_disk.reset(); // unmounted before the folder is removed
        WriteFaults::TearDown();
    }
    // Held by pointer so that TearDown() can unmount early; a plain member would last until after
    // TearDown().
    std::unique_ptr<SmallDisk> m_disk = std::make_unique<SmallDisk>();
};

TEST_P(AppendsOnAFullDisk, LeaveTheFileAsItWas)
{
    // The mount will hide the files the fixture prepared, so they are read into memory first and
    // written back onto the small disk.
    std::map<std::string, std::string> lists;
    for (const auto& e : fs::directory_iterator(m_dir))
        lists[e.path().filename().string()] = readFile(e.path().filename().string());
    if (!m_disk->mount(m_dir, "256k"))
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root in a system that allows it)";
    for (const auto& [name, bytes] : lists)
        writeFile(name, bytes);
    // Both files end on a page boundary, so that one more byte needs a page the disk does not have.
    writeFile("Labels.txt", "DG\r\n" + std::string(4090, 'x') + "\r\n");
    // With 4 KiB pages this leaves one byte free in the file's last page. A tenth entry would need
    // 4,550 bytes, so an append can get a single byte in before the disk refuses the rest, and
    // that byte must not stay.
    writeCatalog(brahms(9)); // 4095 bytes
    started();
    // Written while there is still room, with the same text run() gets below, so that its page is
    // taken before the filler claims the others.
    writeFile("scenario.txt", GetParam().script);
    {
        std::ofstream filler(m_dir / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        // Flushing each block sends it to the disk at once, so the loop ends at the first block
        // that finds no room instead of leaving the error in the stream's buffer.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    // The filler is in the snapshot too, so the disk is still as full after the run as before it.
    const auto before = disk();
    auto r = run(GetParam().script);
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(toldWith(r, GetParam().head, GetParam().file, "No space left on device")) << r.transcript;
    EXPECT_EQ(disk(), before);
}

// Nine entries are on the disk, so the one refused is number 10.
INSTANTIATE_TEST_SUITE_P(
    Commands, AppendsOnAFullDisk,
    ::testing::Values(FullDiskAppend{"AddToAList", "set Combo9 \"Chandos\"\nclick Command9\n",
                                     "The list file Labels.txt could not be written", "Labels.txt"},
                      FullDiskAppend{"NewEntry", "key F12\n", "Opus Number 10 could not be saved", "Melodrion.dat"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Back Up and restore ----------------------------------------------------------------------

const char* const SetFiles[] = {"Backup.txt",     "Composers.txt",  "Conductors.txt", "Orchestras.txt",
                                "Title.txt",      "AKSoloists.txt", "LZSoloists.txt", "Vocal.txt",
                                "Labels.txt",     "Melodrion.dat"};

struct BackUpFault {
    const char* name;
    Fault fault;
    // Given with its folder, so a message about the working file of the same name does not pass
    // for one about the set.
    const char* file;
    const char* reason;
};

class BackUpFaults : public WriteFaults, public ::testing::WithParamInterface<BackUpFault> {
protected:
    SmallDisk m_disk;
};

TEST_P(BackUpFaults, KeepTheOldSetAndRebuildTheWindow)
{
    const auto& c = GetParam();
    writeCatalog(brahms(c.fault == Fault::FullDisk ? 200 : 12)); // 91,000 or 5,460 bytes
    started();
    writeFile("Backup.txt", "marker");
    fs::create_directories(m_dir / "set");
    // Mounted before the old set is written, or the mount would hide it. With 4 KiB pages, 128 KiB
    // is 32 pages; the ten short old files take one each, leaving 22 pages, or 90,112 bytes. The
    // new record file's 91,000 bytes do not fit beside them, so the old set cannot be kept by
    // luck.
    if (c.fault == Fault::FullDisk && !m_disk.mount(m_dir / "set", "128k"))
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root in a system that allows it)";
    for (const char* f : SetFiles)
        writeFile(std::string("set/") + f, std::string("old ") + f);
    std::string prefix;
    if (c.fault == Fault::FolderInTheWay) {
        // The old record file has to give way before a folder can take its name.
        removeFile("set/Melodrion.dat");
        fs::create_directory(m_dir / "set/Melodrion.dat");
    } else if (c.fault == Fault::SizeLimit) {
        // The record file's 5,460 bytes pass 4 KiB, while the short files of the old set lie well
        // below it.
        prefix = "ulimit -f 4 &&";
    } else if (c.fault == Fault::FullDisk) {
        // the small disk is mounted above
    } else {
        prefix = readOnly("set");
        if (prefix.empty())
            GTEST_SKIP() << "root cannot test a read-only folder: " << asNobody().unavailable;
    }
    const auto before = disk();
    // Yes with one file backs the working files up into that file's folder; the answers come
    // before the click that asks for them.
    auto r = run("press Yes\nfile \"" + (m_dir / "set/Backup.txt").string() + "\"\nclick mnuBackUp\nwait 1\nstate\n",
                 prefix);
    ASSERT_EQ(r.status, 0) << r.transcript;
    // Reaching the file-size limit is told in the same words as a full disk; the other two faults
    // get only the closing sentence.
    EXPECT_TRUE(toldWith(r, c.fault == Fault::FullDisk || c.fault == Fault::SizeLimit
                                ? "Destination disk is full. Partial or No Back Up files were copied."
                                : "Partial or No Back Up files were copied.",
                         c.file, c.reason))
        << r.transcript;
    EXPECT_EQ(r.transcript.find("have been copied"), std::string::npos);
    // The main window is closed and built again even though the copy failed, and it must come back
    // on the first entry with the full count.
    EXPECT_TRUE(r.has("unload frmIstoriki")) << r.transcript;
    EXPECT_TRUE(r.has(caption(1, c.fault == Fault::FullDisk ? 200 : 12))) << r.transcript;
    EXPECT_EQ(disk(), before);
}

// A read-only folder takes no new file at all, so the failure already names Backup.txt. The other
// three faults are met only at the record file.
INSTANTIATE_TEST_SUITE_P(
    Faults, BackUpFaults,
    ::testing::Values(BackUpFault{"RecordFileAFolderAtTheDestination", Fault::FolderInTheWay, "set/Melodrion.dat",
                                  "Is a directory"},
                      BackUpFault{"SizeLimit", Fault::SizeLimit, "set/Melodrion.dat", "File too large"},
                      BackUpFault{"ReadOnlyDestination", Fault::ReadOnlyFolder, "set/Backup.txt", "Permission denied"},
                      BackUpFault{"FullDisk", Fault::FullDisk, "set/Melodrion.dat", "No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// A restore onto the working files whose record file is a folder: the working lists stay.
TEST_F(WriteFaults, ARestoreThatFailsKeepsTheWorkingSet)
{
    writeCatalog(brahms(2));
    started();
    writeFile("Backup.txt", "marker");
    fs::create_directories(m_dir / "set");
    // Apart from the record file, the set's files all hold the marker's text, so a list restored
    // by mistake would differ from the working one in the snapshot.
    for (const char* f : SetFiles)
        writeFile(std::string("set/") + f, readFile(f == std::string("Melodrion.dat") ? f : "Backup.txt"));
    removeFile("set/Title.txt"); // the set to restore is incomplete
    const auto before = disk();
    // No with two files restores: the first names the set to read from, the second the folder to
    // write into.
    auto r = run("press No\nfile \"" + (m_dir / "set/Backup.txt").string() + "\"\nfile \"" +
                 (m_dir / "Backup.txt").string() + "\"\nclick mnuBackUp\nwait 1\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    // The failure names the source file that could not be read, not the working file it would have
    // replaced.
    EXPECT_TRUE(toldWith(r, "Partial or No Back Up files were copied.", "set/Title.txt", "No such file or directory"))
        << r.transcript;
    // The lists that were there to be copied must not have been put in place either: one
    // unreadable file stops the whole restore.
    EXPECT_EQ(disk(), before);
    EXPECT_TRUE(r.has(caption(1, 2))) << r.transcript;
}

} // namespace
