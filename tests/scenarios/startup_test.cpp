/*
 * Starts the program on folders in different states and checks how it opens, how it refuses to
 * open and how it ends. Each test prepares files or permissions, runs a script, and then compares
 * both the lines written and what is left on disk, since a failed start or save must not alter the
 * catalogue. Lists that are missing or empty, a record file that cannot be written and a folder
 * that cannot be made each have their own expected message. The tests for leaving the program read
 * the stored entry back to see whether typed text was saved.
 */
#include "harness.h"

#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace melodrion::testing;
namespace fs = std::filesystem;

namespace {

// The missing-files message names the missing list and the folder it is missing from.
std::string missingMessage(const std::string& file, const fs::path& folder)
{
    // The doubled backslashes are intended: a line break inside a text is written to the
    // transcript as the characters \r\n, so that each event stays on one line.
    return "message title=\"Melodrion 5.0x64\" icon=error buttons=OK default=1 "
           "text=\"One or More Files are Missing. Melodrion Will End\\r\\n\\r\\nMissing: " +
           file + "\\r\\nin the catalogue folder " + folder.string() + "\" -> OK";
}
// Expected for a list that exists but has no content. It names the file and the folder as the
// message for a missing list does, under a different first sentence.
std::string emptyMessage(const std::string& file, const fs::path& folder)
{
    return "message title=\"Melodrion 5.0x64\" icon=error buttons=OK default=1 "
           "text=\"Internal Error. Replace Files with your Back Up or Re-Install.\\r\\n\\r\\nEmpty: " +
           file + "\\r\\nin the catalogue folder " + folder.string() + "\" -> OK";
}
// The same error without a file or folder named, expected when a folder cannot be created.
const std::string InternalMessage = "message title=\"Melodrion 5.0x64\" icon=error buttons=OK default=1 "
                                    "text=\"Internal Error. Replace Files with your Back Up or Re-Install.\" -> OK";

class StartUp : public ScenarioTest {};

} // namespace

// Starts with no record file at all and checks what the program creates and what the empty window
// shows.
TEST_F(StartUp, WithoutARecordFileCreatesItAndTheFoldersAndShowsEntryOneOfOne)
{
    auto r = run("state\n");
    EXPECT_EQ(r.status, 0);
    // The first three lines are compared by position because their order matters: the caption is
    // set after loading and before the window is shown.
    EXPECT_EQ(r.lines.at(0), "load frmIstoriki");
    EXPECT_EQ(r.lines.at(1), caption(1, 1));
    EXPECT_EQ(r.lines.at(2), "show frmIstoriki");
    EXPECT_TRUE(fs::is_directory(coversDir()));
    EXPECT_TRUE(fs::exists(m_dir / "Melodrion.dat"));
    // The new file stays empty although the caption counts one entry: an empty catalogue is shown
    // as entry 1 of 1, and starting alone stores nothing.
    EXPECT_EQ(fs::file_size(m_dir / "Melodrion.dat"), 0u);
    EXPECT_TRUE(r.has("control frmIstoriki.txtEpo text=\"\" visible=1 enabled=1"));
    EXPECT_TRUE(r.has("control frmIstoriki.Picture1 text=\"\" visible=0 enabled=1 picture=none border=0"));
    // With no picture to show, the menu item for it is disabled, in step with the hidden picture
    // above.
    EXPECT_TRUE(r.has("menu frmIstoriki.mnuCoverImage caption=\"Cover Image\" enabled=0"));
    EXPECT_TRUE(r.has("control frmIstoriki.Combo1 text=\"COMPOSERS\" visible=1 enabled=1 items=5"));
    EXPECT_TRUE(r.has("control frmIstoriki.Combo6 text=\"SOLOISTS  A - K\" visible=1 enabled=1 items=2"));
    EXPECT_TRUE(r.has("control frmIstoriki.Combo5 text=\"INSTRUMENTS\" visible=0 enabled=1 items=0"));
    EXPECT_TRUE(r.has("state frmIstoriki caption=\"Melodrion 5.0x64 - My Music Collection - Opus No:  1  of  1\" "
                      "width=11250 height=5500"));
}

TEST_F(StartUp, ShowsEntryOneTrimmedWithTheCountInTheCaption)
{
    // The entries after the first are only there to bring the count in the caption to 120.
    std::vector<Entry> entries(120, Entry{"CD 1", "Bach", "", "", "", ""});
    // Blanks stand on both sides of the first field and before the second, and must be gone in the
    // window. The line break inside the soloists must survive.
    entries[0] = {"  CD 1042  ", "  J.S. Bach", "Mass in B minor", "", "Kirkby\r\nTaverner Consort", "DG"};
    writeCatalog(entries);
    auto r = run("state\n");
    EXPECT_TRUE(r.has(caption(1, 120)));
    EXPECT_TRUE(r.has("control frmIstoriki.txtEpo text=\"CD 1042\" visible=1 enabled=1"));
    EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"J.S. Bach\" visible=1 enabled=1"));
    EXPECT_TRUE(r.has("control frmIstoriki.txtEkdot text=\"Kirkby\\r\\nTaverner Consort\" visible=1 enabled=1"));
}

// One list file to break and the message expected for it. A removed file leads to the missing
// message and an emptied one to the empty message.
struct BrokenStart {
    const char* name;
    const char* file;
    bool remove; // otherwise made empty
    bool missingMessage;
};

class StartUpFails : public ScenarioTest, public ::testing::WithParamInterface<BrokenStart> {};

// Breaks one list, and expects the program to end by itself before its window is shown.
TEST_P(StartUpFails, EndsWithItsMessageAndNoWindow)
{
    const auto& c = GetParam();
    if (c.remove)
        removeFile(c.file);
    else
        writeFile(c.file, "");
    // The script is empty, so all the lines come from the start itself.
    auto r = run("");
    EXPECT_EQ(r.status, 0);
    // Exactly four lines are expected: load, message, unload and end. A "show" line would make
    // five, so the count also proves that no window appeared.
    ASSERT_EQ(r.lines.size(), 4u) << r.transcript;
    EXPECT_EQ(r.lines[0], "load frmIstoriki");
    EXPECT_EQ(r.lines[1], c.missingMessage ? missingMessage(c.file, m_dir) : emptyMessage(c.file, m_dir));
    // The start made no record file of its own.
    EXPECT_FALSE(fs::exists(m_dir / "Melodrion.dat"));
    EXPECT_EQ(r.lines[2], "unload frmIstoriki");
    EXPECT_EQ(r.lines[3], "end");
    // A second run has a command to carry out, but the program is already over when it is read.
    // That is reported as status 3, while the empty script above ends with status 0.
    auto after = run("state\n");
    EXPECT_EQ(after.status, 3);
    EXPECT_EQ(after.lines.back(), "error \"line 1: the program has ended\"");
}

INSTANTIATE_TEST_SUITE_P(Lists, StartUpFails,
                         ::testing::Values(BrokenStart{"VocalMissing", "Vocal.txt", true, true},
                                           BrokenStart{"ComposersMissing", "Composers.txt", true, true},
                                           BrokenStart{"LabelsEmpty", "Labels.txt", false, false},
                                           BrokenStart{"TitleEmpty", "Title.txt", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A record file that cannot be opened for writing is named with the system's reason; the
// message does not send the user to restore a back-up over a catalogue that is whole, nor speak
// of a catalogue where there is none.
enum class Unwritability { ReadOnlyFile, FolderInItsPlace, ReadOnlyFolderWithoutOne };

// A way to make the record file unwritable and the system's wording for it, which is compared
// literally.
struct Unwritable {
    const char* name;
    Unwritability how;
    const char* reason;
};

class UnwritableRecordFile : public ScenarioTest, public ::testing::WithParamInterface<Unwritable> {};

// Prepares the fault, runs the program, restores the permissions, and only then compares the
// message and the files.
TEST_P(UnwritableRecordFile, IsNamedWithItsReason)
{
    const Unwritability how = GetParam().how;
    std::string prefix;
    if (how == Unwritability::FolderInItsPlace) {
        // Opening a folder for writing fails for root as well, so this case needs neither changed
        // permissions nor another user.
        fs::create_directory(m_dir / "Melodrion.dat");
    } else {
        if (how == Unwritability::ReadOnlyFile) {
            writeCatalog({{"CD 1", "Bach", "", "", "", ""}});
        } else {
            ASSERT_EQ(run("").status, 0); // the folders of the drive root, made while the folder is writable
            // Without the file the next start has to create it, which the read-only folder will
            // forbid.
            fs::remove(m_dir / "Melodrion.dat");
        }
        if (::geteuid() == 0) {
            // Root writes where permissions forbid it: the program runs as nobody instead.
            if (asNobody().prefix.empty())
                GTEST_SKIP() << "root cannot test an unwritable record file: " << asNobody().unavailable;
            // The other user must be able to reach everything in the folder. This has to come
            // before the write permission is taken away, or it would give it back.
            for (const auto& e : fs::recursive_directory_iterator(m_dir))
                fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
            // The iterator visits what is inside the folder but not the folder itself.
            fs::permissions(m_dir, fs::perms::all, fs::perm_options::add);
            prefix = asNobody().prefix;
        }
        // The folder case adds the execute bits to these. Without them the files inside could not
        // be opened at all, and the start would fail on the lists instead of on the record file.
        const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        if (how == Unwritability::ReadOnlyFile)
            fs::permissions(m_dir / "Melodrion.dat", readOnly);
        else
            fs::permissions(m_dir, readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    }
    const std::string before = how == Unwritability::ReadOnlyFile ? readFile("Melodrion.dat") : "";
    // The prefix is empty unless the test runs as root and has to change the user.
    auto r = run("", prefix);
    // Done before the checks on the run, because a failing ASSERT leaves the test at once and
    // would leave the folder read-only.
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(r.status, 0) << r.transcript;
    ASSERT_GE(r.lines.size(), 2u) << r.transcript;
    const std::string head = "message title=\"Melodrion 5.0x64\" icon=error buttons=OK default=1 text=\"The record file " +
                             (m_dir / "Melodrion.dat").string();
    // With no file there, the message speaks of creating it and leaves out the sentence about an
    // undamaged catalogue.
    if (how == Unwritability::ReadOnlyFolderWithoutOne)
        EXPECT_EQ(r.lines.at(1), head + " cannot be created: " + GetParam().reason +
                                     ".\\r\\nMake its folder writable (or start Melodrion where you may write) and "
                                     "start again. Melodrion Will End\" -> OK");
    else
        EXPECT_EQ(r.lines.at(1), head + " cannot be opened for writing: " + GetParam().reason +
                                     ".\\r\\nThe catalogue in it is not damaged and needs no Back Up: make the file "
                                     "writable (or start Melodrion where you may write) and start again. Melodrion "
                                     "Will End\" -> OK");
    EXPECT_EQ(r.lines.back(), "end");
    // The failed start must leave the disk as it was: the same bytes, the same folder, or still no
    // file.
    if (how == Unwritability::ReadOnlyFile)
        EXPECT_EQ(readFile("Melodrion.dat"), before);
    else if (how == Unwritability::FolderInItsPlace)
        EXPECT_TRUE(fs::is_directory(m_dir / "Melodrion.dat"));
    else
        EXPECT_FALSE(fs::exists(m_dir / "Melodrion.dat"));
}

INSTANTIATE_TEST_SUITE_P(Faults, UnwritableRecordFile,
                         ::testing::Values(Unwritable{"ReadOnly", Unwritability::ReadOnlyFile, "Permission denied"},
                                           Unwritable{"AFolderInItsPlace", Unwritability::FolderInItsPlace,
                                                      "Is a directory"},
                                           Unwritable{"AReadOnlyFolderWithoutOne",
                                                      Unwritability::ReadOnlyFolderWithoutOne, "Permission denied"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain file holds the name of the folder, so the program cannot create a folder there.
TEST_F(StartUp, AFolderThatCannotBeCreatedIsAnInternalError)
{
    // A file where the installation folder should be.
    fs::create_directories(drive() / "Program Files");
    writeFile("drive_c/Program Files/Melodrion400", "not a folder");
    auto r = run("");
    EXPECT_EQ(r.lines.at(1), InternalMessage);
    EXPECT_EQ(r.lines.back(), "end");
}

class Exit : public ScenarioTest {};

TEST_F(Exit, EveryWayOutSavesTheEntryExceptTheCloseBox)
{
    // Each script command is paired with whether it is expected to store the typed text.
    const std::pair<const char*, bool> ways[] = {
        {"click cmdExit", true}, {"key Alt+X", true}, {"click mnuEnd", true}, {"close frmIstoriki", false}};
    for (auto [way, saves] : ways) {
        // Written anew for every way out. Otherwise "Telemann", saved by an earlier round, would
        // still be there when the close box is expected to leave "Bach".
        writeCatalog({{"CD 1", "Bach", "", "", "", ""}, {"CD 2", "Brahms", "", "", "", ""}});
        auto r = run(std::string("set txtOno \"Telemann\"\n") + way + "\n");
        EXPECT_EQ(r.status, 0) << way;
        EXPECT_EQ(r.lines.back(), "end") << way;
        EXPECT_EQ(entry(1).shown(melodrion::Field::Composer), saves ? "Telemann" : "Bach") << way;
    }
}

// The key Alt+X ends the program, but with Ctrl held as well it must not. Status 0 supports this
// too, as a command after the end gives status 3.
TEST_F(Exit, CtrlAltXIsNotExit)
{
    writeCatalog({{"CD 1", "Bach", "", "", "", ""}});
    auto r = run("key Ctrl+Alt+X\nstate\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.has("end"));
}

// A save that fails must stop the exit: the error is shown, the window keeps the typed text and
// the file keeps the old entry.
TEST_F(Exit, AFailedSaveIsReportedAndTheProgramStaysWithTheTextTyped)
{
    writeCatalog({{"CD 1", "Bach", "", "", "", ""}});
    // A file-size limit below the record file's end stands for a full disk.
    auto r = run("set txtOno \"Telemann\"\nkey Alt+X\nstate\n", "ulimit -f 0 &&");
    const std::string& out = r.transcript;
    EXPECT_NE(out.find("icon=error buttons=OK default=1 text=\"Opus Number 1 could not be saved: "), std::string::npos)
        << out;
    // The line breaks on both sides make this look for a whole line, since "end" can also be part
    // of other lines.
    EXPECT_EQ(out.find("\nend\n"), std::string::npos) << out;
    EXPECT_NE(out.find("control frmIstoriki.txtOno text=\"Telemann\""), std::string::npos);
    EXPECT_EQ(entry(1).shown(melodrion::Field::Composer), "Bach");
}

TEST_F(StartUp, ThePicturesShowTheSplashForASecondAndKeepTheEntryAsTyped)
{
    writeCatalog({{"CD 1", "Bach", "", "", "", ""}});
    // The waits add up to 1.1 seconds. The first state is asked halfway through the splash's
    // second and the other one after it has passed.
    auto r = run("set txtOno \"Typed\"\nclick Picture3\nwait 0.5\nstate frmSplash\nwait 0.6\nstate frmIstoriki\n");
    EXPECT_EQ(r.status, 0) << r.transcript;
    int splash = r.find("load frmSplash");
    ASSERT_GE(splash, 0);
    EXPECT_EQ(r.lines[splash + 1], "show frmSplash");
    int unload = r.find("unload frmSplash");
    ASSERT_GT(unload, splash);
    // The record window is shown again before the splash is unloaded.
    EXPECT_EQ(r.lines[unload - 1], "show frmIstoriki");
    // The search begins at the splash's line, so the load at the start of the program is not
    // counted.
    EXPECT_EQ(r.find("load frmIstoriki", splash), -1); // the record window was loaded: not again
    EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"Typed\" visible=1 enabled=1"));
}
