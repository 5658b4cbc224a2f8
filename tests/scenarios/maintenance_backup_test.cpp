/*
 * Checks the backup command from its question through the dialogs to the copied files and the
 * rebuilt window. Scripts queue the answers to the boxes first and then click the menu, and the
 * tests compare the transcript with lines built by the helpers at the top. A fixture supplies a
 * working set, a marker file and an empty target folder; the tests then cover copying, restoring,
 * refusals, missing files and a full disk. Tests that look at the rebuilt window wait in the
 * script before they ask for its state.
 */
#include "harness.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace melodrion::testing;
namespace fs = std::filesystem;

namespace {

// Read by msg while NoDefault and Copied are being initialised. Such constants are set up from top
// to bottom, so this one must stay above them.
const std::string Title = "Melodrion 5.0x64 - Back Up Important Files";
const std::string Filter = "Opus Backup file (*Backup.txt)|*Backup.txt";
// The order is part of the test: it is the order of copying, and BackUpOrder walks it pair by
// pair. The record file comes last, after the eight lists.
const char* const SetFiles[] = {"Composers.txt",  "Conductors.txt", "Orchestras.txt", "Title.txt",     "AKSoloists.txt",
                                "LZSoloists.txt", "Vocal.txt",      "Labels.txt",     "Melodrion.dat"};

// Builds the transcript line of one message box, with the answer it got after the arrow. Line ends
// inside the text must be given as the visible characters \r\n, since a transcript line cannot
// hold real ones.
std::string msg(const std::string& icon, const std::string& buttons, const std::string& text, const std::string& answer)
{
    return "message title=\"" + Title + "\" icon=" + icon + " buttons=" + buttons + " default=1 text=\"" + text +
           "\" -> " + answer;
}

// The same box for each answer; only the end of the line differs, so a test can tell a first
// question from a repeated one.
std::string question(const std::string& answer)
{
    return msg("question", "YesNoCancel",
               "Click on 'Yes' to select Default Destination Drive/Directory\\r\\nClick on 'No' to select BOTH Source "
               "and Destination Drive/Directory\\r\\nFor more information read the Melodrion Manual",
               answer);
}

const std::string NoDefault =
    msg("warning", "OK",
        "You changed the default instalation location during the original setup.\\r\\nIn the next window click on "
        "'No' to select BOTH Source and Destination Drive/Directory.",
        "OK");
const std::string Copied = msg("information", "OK",
                               "Your classical music collection files have been copied to selected "
                               "Drive/Directory.\\r\\nIf you have saved on an external disk, remove it from the drive.",
                               "OK");
// Also the ending of DiskFull. findFailure puts a line end in front of the closing text, so a
// search for Partial does not match a disk-full box.
const std::string Partial = "Partial or No Back Up files were copied.";
const std::string DiskFull = "Destination disk is full. Partial or No Back Up files were copied.";

// The failure box: the file and the system's reason, then the given closing text.
int findFailure(const ScriptRun& r, const std::string& file, const std::string& closing)
{
    const std::string head = "message title=\"" + Title + "\" icon=error buttons=OK default=1 text=\"";
    const std::string tail = "\\r\\n" + closing + "\" -> OK";
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        const std::string& l = r.lines[i];
        // The length is compared first because l.size() - tail.size() is unsigned and would wrap
        // round for a line shorter than the tail.
        if (l.rfind(head, 0) == 0 && l.size() > tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0 &&
            l.find(file) != std::string::npos)
            return static_cast<int>(i);
    }
    return -1;
}

// The open dialog is expected to start without a name, unlike the save dialog below, which is
// offered the source marker.
std::string openDialog(const std::string& answer)
{
    return "dialog open title=\"Melodrion 5.0x64 - Select Installation Drive/Directory\" filter=\"" + Filter +
           "\" flags=0x80200 initial=\"\" -> \"" + answer + "\"";
}

std::string saveDialog(const std::string& initial, const std::string& answer)
{
    return "dialog save title=\"Melodrion 5.0x64 - Select Drive/Directory to Save BackUp Files\" filter=\"" + Filter +
           "\" flags=0x87FFB initial=\"" + initial + "\" -> \"" + answer + "\"";
}

// Two records, which expectRebuiltAt counts on when it looks for the caption of record 1 of 2.
const std::vector<Entry> Catalogue = {
    {"CD 1", "Bach", "Mass in B minor", "", "", ""},
    {"CD 2", "Mozart", "Requiem", "", "", ""},
};

// The working directory holds the set and its marker, and the folder "set" starts empty, so
// whatever is found there later was put there by the command or by the test itself.
class BackUp : public ScenarioTest {
protected:
    void SetUp() override
    {
        ScenarioTest::SetUp();
        writeCatalog(Catalogue);
        writeFile("Backup.txt", "marker");
        fs::create_directories(m_dir / "set");
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    bool exists(const std::string& name) const { return fs::exists(m_dir / name); }
    // A script whose {dir} stands for the working directory.
    std::string inDir(std::string script) const
    {
        // Each search starts again from the front, so the loop ends only as long as the
        // directory's own path has no {dir} in it. The 5 is the length of that word.
        for (std::size_t at; (at = script.find("{dir}")) != std::string::npos;)
            script.replace(at, 5, m_dir.string());
        return script;
    }
    // The record window rebuilt through the splash, after the command's last box.
    void expectRebuilt(const ScriptRun& r, const std::string& lastBox) { expectRebuiltAt(r, r.find(lastBox)); }
    // Compares seven lines in a row, starting with the box itself, so nothing may come between the
    // box and the rebuild. A negative index means the box was not found. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    void expectRebuiltAt(const ScriptRun& r, int at)
    {
        ASSERT_GE(at, 0) << r.transcript;
        const std::vector<std::string> expected = {r.lines[static_cast<std::size_t>(at)], "unload frmIstoriki", "load frmSplash",
                                                   "show frmSplash", "show frmSplash",     "load frmIstoriki",
                                                   caption(1, 2)};
        // Must come before the comparison, which would otherwise run past the end of the
        // transcript.
        ASSERT_LE(at + expected.size(), r.lines.size()) << r.transcript;
        EXPECT_EQ(std::vector<std::string>(r.lines.begin() + at, r.lines.begin() + at + expected.size()), expected)
            << r.transcript;
    }
    // No unload line means the window was never rebuilt. Only the plain names in "set" are looked
    // for, not ones with a prefix.
    void expectUntouched(const ScriptRun& r)
    {
        EXPECT_TRUE(r.starting("unload ").empty()) << r.transcript;
        for (const char* f : SetFiles)
            EXPECT_FALSE(exists(std::string("set/") + f)) << f;
    }
};

// The prefix is what stands before "Backup.txt" in the chosen name: "Old Backup.txt" gives "Old
// Composers.txt" and so on, while the plain marker gives none.
struct Marker {
    const char* name;
    const char* destination; // the marker chosen in the save dialog, in the working directory
    const char* prefix;      // what the set's file names begin with
};

class BackUpSets : public BackUp, public ::testing::WithParamInterface<Marker> {};

TEST_P(BackUpSets, YesCopiesTheWorkingSetBesideTheChosenMarker)
{
    const Marker& m = GetParam();
    // The answers come before the click because the boxes use them up while the command runs. The
    // typed text is left unsaved on purpose, to see whether the rebuild drops it.
    auto r = run("set txtOno \"Typed\"\npress Yes\nfile \"" + path(m.destination) + "\"\nclick mnuBackUp\nwait 1\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    const std::vector<std::string> boxes = {question("Yes"), saveDialog(path("Backup.txt"), path(m.destination)),
                                            Copied};
    // The three boxes must be neighbours, so an extra box or dialog between them fails the test.
    const int at = r.find(boxes[0]);
    ASSERT_GE(at, 0) << r.transcript;
    EXPECT_EQ(r.lines[at + 1], boxes[1]);
    EXPECT_EQ(r.lines[at + 2], boxes[2]);
    expectRebuilt(r, Copied);
    // The chosen marker did not exist before, so the command has to create it. With the nine files
    // of the set that makes the 10 entries counted below.
    EXPECT_EQ(readFile(m.destination), "marker");
    for (const char* f : SetFiles)
        EXPECT_EQ(readFile(m.prefix + std::string(f)), readFile(f)) << f;
    // Only the set lands there, and the typing not saved is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "set"), fs::directory_iterator()), 10);
    EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"Bach\" visible=1 enabled=1")) << r.transcript;
}

INSTANTIATE_TEST_SUITE_P(Markers, BackUpSets,
                         ::testing::Values(Marker{"Plain", "set/Backup.txt", "set/"},
                                           Marker{"NamedSet", "set/Old Backup.txt", "set/Old "}),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder's name ends like a marker too. If the prefix were cut at the first "Backup.txt" in
// the whole path, the files would land beside the folder as "set/x Composers.txt"; it has to come
// from the file name alone.
TEST_F(BackUp, TheSetStaysInsideTheMarkersFolder)
{
    fs::create_directories(m_dir / "set" / "x Backup.txt");
    auto r = run("press Yes\nfile \"" + path("set/x Backup.txt/Backup.txt") + "\"\nclick mnuBackUp\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_FALSE(exists("set/x Composers.txt"));
    EXPECT_FALSE(exists("set/x Melodrion.dat"));
    EXPECT_TRUE(exists("set/x Backup.txt/Melodrion.dat"));
}

// With No, the first file answer is the source and the second the destination, here the working
// directory itself, so the copy runs backwards and overwrites the live files.
TEST_F(BackUp, NoRestoresASetOverTheWorkingFiles)
{
    writeFile("set/Backup.txt", "marker");
    for (const char* f : SetFiles)
        writeFile(std::string("set/") + f, readFile(f));
    const std::vector<Entry> saved = {{"LP 9", "Haydn", "The Creation", "", "", ""}};
    // writeCatalog writes to the working directory, so the saved catalogue is made there, moved
    // into the set, and the working one is put back from this copy.
    const std::string working = readFile("Melodrion.dat");
    writeCatalog(saved);
    fs::rename(m_dir / "Melodrion.dat", m_dir / "set" / "Melodrion.dat");
    writeFile("Melodrion.dat", working);
    writeFile("set/Composers.txt", "Haydn\r\n");

    auto r = run("press No\nfile \"" + path("set/Backup.txt") + "\"\nfile \"" + path("Backup.txt") +
                 "\"\nclick mnuBackUp\nwait 1\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(openDialog(path("set/Backup.txt")))) << r.transcript;
    // The save dialog is offered the source marker just chosen, not the default one.
    EXPECT_TRUE(r.has(saveDialog(path("set/Backup.txt"), path("Backup.txt")))) << r.transcript;
    EXPECT_TRUE(r.has(Copied)) << r.transcript;
    for (const char* f : SetFiles)
        EXPECT_EQ(readFile(f), readFile(std::string("set/") + f)) << f;
    // The rebuilt window reads the restored files.
    EXPECT_TRUE(r.has(caption(1, 1))) << r.transcript;
    // The saved set has one record and a one-line composer list, both unlike the working set, so
    // these values can only come from the restored files.
    EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"Haydn\" visible=1 enabled=1")) << r.transcript;
    EXPECT_TRUE(r.has("control frmIstoriki.Combo1 text=\"COMPOSERS\" visible=1 enabled=1 items=1")) << r.transcript;
}

// Three answers for three boxes: the question, the warning and the question again. The second
// question shows that the warning leads back and does not end the command.
TEST_F(BackUp, YesWithoutTheDefaultMarkerWarnsAndAsksAgain)
{
    removeFile("Backup.txt");
    auto r = run("press Yes\npress OK\npress Cancel\nclick mnuBackUp\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    const int at = r.find(question("Yes"));
    ASSERT_GE(at, 0) << r.transcript;
    EXPECT_EQ(r.lines[at + 1], NoDefault);
    EXPECT_EQ(r.lines[at + 2], question("Cancel"));
    expectUntouched(r);
}

struct Refusal {
    const char* name;
    const char* script; // after the marker answers: {set} is the set's folder
};

class BackUpRefusals : public BackUp, public ::testing::WithParamInterface<Refusal> {};

// Each way out must leave no trace: the question is the only message, the window is not rebuilt,
// and the record file and marker keep their content.
TEST_P(BackUpRefusals, EndWithoutCopyingOrMessage)
{
    const std::string script = inDir(GetParam().script);
    const std::string before = readFile("Melodrion.dat");
    auto r = run(script + "click mnuBackUp\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    expectUntouched(r);
    EXPECT_TRUE(r.starting("message ").size() == 1u) << r.transcript; // the first question only
    EXPECT_EQ(readFile("Melodrion.dat"), before);
    EXPECT_EQ(readFile("Backup.txt"), "marker");
}

// An empty file answer stands for a cancelled dialog. A name ending in "Backup" without ".txt" is
// no marker and ends the command just as quietly.
INSTANTIATE_TEST_SUITE_P(
    Refusals, BackUpRefusals,
    ::testing::Values(Refusal{"CancelAtTheQuestion", "press Cancel\n"},
                      Refusal{"CancelInTheOpenDialog", "press No\nfile \"\"\n"},
                      Refusal{"ASourceThatIsNoMarker", "press No\nfile \"{dir}/Backup\"\n"},
                      Refusal{"ADestinationThatIsNoMarker", "press Yes\nfile \"{dir}/set/Backup\"\n"},
                      Refusal{"ACancelledSaveDialog", "press Yes\nfile \"\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Accepting the save dialog's initial name (the source itself) copies nothing and says so.
class BackUpOntoItself : public BackUp, public ::testing::WithParamInterface<Refusal> {};

// Unlike the refusals above, this one is explained: a warning follows the question as the second
// and last message.
TEST_P(BackUpOntoItself, IsToldAndCopiesNothing)
{
    const std::string script = inDir(GetParam().script);
    const std::string before = readFile("Melodrion.dat");
    auto r = run(script + "click mnuBackUp\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    expectUntouched(r);
    const auto boxes = r.starting("message ");
    ASSERT_EQ(boxes.size(), 2u) << r.transcript;
    EXPECT_NE(boxes[1].find("icon=warning"), std::string::npos) << boxes[1];
    EXPECT_NE(boxes[1].find("The destination is the set you are backing up"), std::string::npos) << boxes[1];
    EXPECT_EQ(readFile("Melodrion.dat"), before);
    EXPECT_EQ(readFile("Backup.txt"), "marker");
}

// The second path goes into "set" and out again, so comparing the two names as text would not show
// that they are the same file. The folder must exist for the path to work, which SetUp sees to.
INSTANTIATE_TEST_SUITE_P(
    Refusals, BackUpOntoItself,
    ::testing::Values(Refusal{"TheSetOntoItself", "press Yes\nfile \"{dir}/Backup.txt\"\n"},
                      Refusal{"TheSetOntoItselfByAnotherPath", "press Yes\nfile \"{dir}/set/../Backup.txt\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file of the set stops the copying and nothing of the new set lands: the report names
// the missing file even when an older set left its record file at the destination.
TEST_F(BackUp, AMissingListStopsTheCopyAndIsReported)
{
    fs::create_directories(m_dir / "from");
    writeFile("from/Backup.txt", "marker");
    // Title.txt is fourth in the order, so three lists could already have been copied when it is
    // found missing. The count of 1 at the end allows only the older record file, so none of them
    // may stay, nor the new marker.
    for (const char* f : SetFiles)
        if (std::string(f) != "Title.txt")
            writeFile(std::string("from/") + f, readFile(f));
    writeFile("set/Melodrion.dat", "an older set");
    auto r = run("press No\nfile \"" + path("from/Backup.txt") + "\"\nfile \"" + path("set/Backup.txt") +
                 "\"\nclick mnuBackUp\nwait 1\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    // The window is rebuilt after a failure too, right after the error box.
    expectRebuiltAt(r, findFailure(r, "from/Title.txt: No such file or directory", Partial));
    EXPECT_FALSE(r.has(Copied));
    EXPECT_EQ(readFile("set/Melodrion.dat"), "an older set");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "set"), fs::directory_iterator()), 1);
}

// The set is copied in one order, which decides the file a failure names: with two files missing,
// the one copied first. Every pair of neighbours in the order, so that any two files swapped show.
class BackUpOrder : public BackUp, public ::testing::WithParamInterface<int> {};

// Leaves out two neighbours and expects the error to name the earlier one. If each file comes
// before the next, the whole order is fixed.
TEST_P(BackUpOrder, WithTwoFilesMissingTheFirstCopiedIsNamed)
{
    const std::string first = SetFiles[GetParam()], second = SetFiles[GetParam() + 1];
    fs::create_directories(m_dir / "from");
    writeFile("from/Backup.txt", "marker");
    for (const char* f : SetFiles)
        if (f != first && f != second)
            writeFile(std::string("from/") + f, readFile(f));
    auto r = run("press No\nfile \"" + path("from/Backup.txt") + "\"\nfile \"" + path("set/Backup.txt") +
                 "\"\nclick mnuBackUp\nwait 1\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_GE(findFailure(r, "from/" + first + ": No such file or directory", Partial), 0) << r.transcript;
    // A result below 0 means no such box: the copying stops at the first missing file and does not
    // report the second.
    EXPECT_LT(findFailure(r, "from/" + second, Partial), 0) << r.transcript;
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "set"), fs::directory_iterator()), 0);
}

// The end of Range is not included, so nine files give 0 to 7, eight pairs, and the index plus one
// stays inside the array.
INSTANTIATE_TEST_SUITE_P(Neighbours, BackUpOrder, ::testing::Range(0, int(std::size(SetFiles)) - 1),
                         [](const auto& info) {
                             std::string name = std::string(SetFiles[info.param]) + "Before" + SetFiles[info.param + 1];
                             // Test names may not contain dots: "Title.txt" becomes "Titletxt".
                             std::erase(name, '.');
                             return name;
                         });

TEST_F(BackUp, ADiskFullWhileCopyingTheRecordFileLeavesNoHalfCopy)
{
    // A record takes 455 bytes, so 12 make 5460. Four blocks are at most 4096 bytes, so the lists
    // pass and the copy fails at the last file.
    std::vector<Entry> many(12, Catalogue[0]); // 5460 bytes, the lists are far smaller
    writeCatalog(many);
    const std::string before = readFile("Melodrion.dat");
    writeFile("set/Melodrion.dat", "an older set");
    auto r = run("press Yes\nfile \"" + path("set/Backup.txt") + "\"\nclick mnuBackUp\nwait 1\nstate\n", "ulimit -f 4 &&");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_FALSE(r.has(Copied));
    // The record file was closed for the copy: the window is rebuilt.
    const int at = findFailure(r, "set/Melodrion.dat: File too large", DiskFull);
    // The lines are checked by hand here because expectRebuiltAt looks for a catalogue of 2
    // records and this one has 12.
    ASSERT_GE(at, 0) << r.transcript;
    EXPECT_EQ(r.lines[at + 1], "unload frmIstoriki");
    EXPECT_TRUE(r.has(caption(1, 12))) << r.transcript;
    EXPECT_EQ(readFile("set/Melodrion.dat"), "an older set");
    EXPECT_EQ(readFile("Melodrion.dat"), before);
    // None of the set's new files and no prepared file stays.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "set"), fs::directory_iterator()), 1);
}

// Composers.txt, 6002 bytes long, is the first file copied, so the failure comes before the record
// file's turn. The step to record 2 afterwards shows that the rebuilt window can still read its
// records.
TEST_F(BackUp, ADiskFullBeforeTheRecordFileLeavesTheWindowWorking)
{
    writeFile("Composers.txt", std::string(6000, 'x') + "\r\n");
    auto r = run("press Yes\nfile \"" + path("set/Backup.txt") + "\"\nclick mnuBackUp\nwait 1\nclick cmdNext\n",
                 "ulimit -f 4 &&");
    ASSERT_EQ(r.status, 0) << r.transcript;
    expectRebuiltAt(r, findFailure(r, "set/Composers.txt: File too large", DiskFull));
    EXPECT_TRUE(r.has(caption(2, 2))) << r.transcript;
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "set"), fs::directory_iterator()), 0);
}

} // namespace
