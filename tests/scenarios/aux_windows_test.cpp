// The about box, the shortcut-keys window, the help file and the dedication window, opened from
// the record window's "&Help" and dedication menus.
#include "harness.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace melodrion::testing;
namespace fs = std::filesystem;

namespace {

// The tests write a catalog and other files into the working directory, run a script of clicks and
// keys, and compare the transcript it leaves. Status 0 is asserted right after a run, with the
// transcript as the message, since the later checks mean little if the script stopped early. Whole
// lines are matched for exact captions, line starts are counted to see how often something
// happened, and positions are compared for order. The small helpers above the tests build the
// expected lines and the catalog entries. Files stay in place between runs of one test, so a
// second run sees what the first was given.
const std::string Unavailable = "message title=\"Melodrion 5.0x64\" icon=none buttons=OK default=1 "
                                "text=\"System Information Is Unavailable At This Time\" -> OK";

// Builds the full transcript line of a control that is visible, enabled and has no text. The
// caption goes in unchanged, so callers must write a line break the way the transcript does, as
// the four characters \r\n.
std::string label(const std::string& control, const std::string& caption)
{
    return "control " + control + " text=\"\" visible=1 enabled=1 caption=\"" + caption + "\"";
}

// The blanks after the colon are part of the caption, and the match is on the whole line, so both
// must change together.
std::string collectionSize(int entries)
{
    return label("frmAbout.lblCollectionSize", "My Collection Version:    " + std::to_string(entries));
}

// Numbers the entries from "CD 1" up to count, which keeps them distinct; a count of 0 gives an
// empty catalog.
std::vector<Entry> entries(int count)
{
    std::vector<Entry> out;
    for (int i = 1; i <= count; ++i)
        out.push_back({"CD " + std::to_string(i), "Composer", "Title", "", "", ""});
    return out;
}

class AuxWindows : public ScenarioTest {};

TEST_F(AuxWindows, TheAboutBoxShowsVersionCountDescriptionAndButtons)
{
    writeCatalog(entries(12));
    auto r = run("click mnuAbout1\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    // This check has to stand beside the next one: if a missing load gave a negative position, the
    // order check alone would still pass.
    EXPECT_GE(r.find("load frmAbout"), 0) << r.transcript;
    EXPECT_GT(r.find("show frmAbout"), r.find("load frmAbout"));
    EXPECT_TRUE(r.has("state frmAbout caption=\"About ...\" width=5820 height=3930")) << r.transcript;
    for (const std::string& line : {
             label("frmAbout.lblTitle", "Melodrion\\r\\nMade by Melodrion Software for music lovers"),
             label("frmAbout.lblVersion", "Melodrion Version:  5.0.0"),
             collectionSize(12),
             label("frmAbout.lblDescription", "Catalog your Music Collection\\r\\nEnter music info from CDs, DVDs, "
                                              "LPs, Tapes\\r\\nUse a seperate entry for each music work"),
             label("frmAbout.cmdOK", "OK"),
             label("frmAbout.cmdSysInfo", "&System Info..."),
         })
        EXPECT_TRUE(r.has(line)) << line << "\n" << r.transcript;
    // Only the presence of this label is checked, not its caption. The blank at the end of the
    // prefix keeps out controls whose names merely begin the same way.
    EXPECT_EQ(r.starting("control frmAbout.lblDisclaimer ").size(), 1u);
    // No Cd.jpg has been put into the working directory here, so the box has no picture to show.
    EXPECT_TRUE(r.has("control frmAbout.picIcon text=\"\" visible=1 enabled=1 picture=none border=0")) << r.transcript;
}

// The program's icon is the compact disc of the media icons, in the working directory.
TEST_F(AuxWindows, TheAboutBoxShowsTheCompactDiscAsTheProgramsIcon)
{
    writeCatalog(entries(1));
    // The copy must be there before the script runs, because the box looks for its icon while the
    // script is running.
    fs::copy_file(MELODRION_FIXTURES "/pictures/icon-32x32.jpg", m_dir / "Cd.jpg");
    auto r = run("click mnuAbout1\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has("control frmAbout.picIcon text=\"\" visible=1 enabled=1 picture=\"Cd.jpg\" size=32x32 border=0"))
        << r.transcript;
}

// The box counts the file's bytes to the nearest whole entry, without the record window's
// minimum of one.
TEST_F(AuxWindows, TheEntryCountIsTheFileLengthInEntriesRounded)
{
    // An entry takes 455 bytes, so the count turns at half of that, 227.5: 227 bytes round down to
    // 0 and 228 up to 1. Likewise 1593 / 455 is just over 3.5 and gives 4. An empty file gives 0.
    const struct {
        std::size_t bytes;
        int entries;
    } cases[] = {{0, 0}, {227, 0}, {228, 1}, {1593, 4}, {455 * 12, 12}};
    for (const auto& c : cases) {
        // Blanks will do as content, since this count depends on the length of the file alone.
        writeFile("Melodrion.dat", std::string(c.bytes, ' '));
        auto r = run("click mnuAbout1\nstate frmAbout\n");
        ASSERT_EQ(r.status, 0) << r.transcript;
        EXPECT_TRUE(r.has(collectionSize(c.entries))) << c.bytes << " bytes\n" << r.transcript;
    }
}

// The box does not block the record window. Shown again while it is open, it keeps what its load
// counted; opened afresh after OK, it counts again.
TEST_F(AuxWindows, TheAboutBoxCountsAtEachLoadOnly)
{
    writeCatalog(entries(3));
    // The box is loaded with 3 entries, then New makes a fourth behind it. The second About finds
    // the box open and leaves the 3; after OK the third About loads it anew and counts 4. While
    // the box is in front, the record window's controls are named with their form.
    auto r = run("click mnuAbout1\n"
                 "click frmIstoriki.cmdNew\n"
                 "click frmIstoriki.mnuAbout1\n"
                 "state frmAbout\n"
                 "click cmdOK\n"
                 "click mnuAbout1\n"
                 "state frmAbout\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(caption(4, 4))) << r.transcript;
    const auto sizes = r.starting("control frmAbout.lblCollectionSize ");
    ASSERT_EQ(sizes.size(), 2u) << r.transcript;
    EXPECT_EQ(sizes[0], collectionSize(3));
    EXPECT_EQ(sizes[1], collectionSize(4));
    // Three About clicks make only two loads, because the middle one met an open box. The one
    // unload is from OK; the second box is still open when the script ends.
    EXPECT_EQ(r.starting("load frmAbout").size(), 2u) << r.transcript;
    EXPECT_EQ(r.starting("unload frmAbout").size(), 1u) << r.transcript;
}

// OK is the default and the cancel button; the close box closes the box too.
TEST_F(AuxWindows, OkEnterEscAndTheCloseBoxCloseTheAboutBox)
{
    writeCatalog(entries(2));
    // Each way of closing gets a run of its own, so that one that fails cannot be hidden by the
    // next. The element type is std::string so that the script can be joined with +.
    for (const std::string how : {"click cmdOK", "key Enter", "key Esc", "close frmAbout"}) {
        auto r = run("click mnuAbout1\n" + how + "\nstate\n");
        ASSERT_EQ(r.status, 0) << r.transcript;
        EXPECT_GT(r.find("unload frmAbout"), r.find("show frmAbout")) << how << "\n" << r.transcript;
        // rfind with position 0 can match only at the start of the line, which makes it a "starts
        // with" test. The last state line must name the record window, so the focus has gone back
        // to it.
        EXPECT_EQ(r.starting("state ").back().rfind("state frmIstoriki ", 0), 0u) << how;
        EXPECT_TRUE(r.starting("message ").empty()) << how << "\n" << r.transcript;
    }
}

// The windows that only show something to read close on Esc, as their close box closes them;
// Esc with a modifier is no close.
TEST_F(AuxWindows, EscClosesTheShortcutKeysAndTheDedication)
{
    writeCatalog(entries(1));
    const std::pair<const char*, const char*> windows[] = {{"key Shift+F1", "frmHelp"},
                                                           {"click mnuDedicationItem", "AlbumConv"}};
    for (const auto& [open, name] : windows) {
        // The first state is taken after Shift+Esc and must still name the opened window; the
        // second, after plain Esc, must name the record window. A bare state writes one state
        // line, hence exactly two.
        auto r = run(std::string(open) + "\nkey Shift+Esc\nstate\nkey Esc\nstate\n");
        ASSERT_EQ(r.status, 0) << r.transcript;
        const auto states = r.starting("state ");
        ASSERT_EQ(states.size(), 2u) << r.transcript;
        EXPECT_EQ(states[0].rfind(std::string("state ") + name + " ", 0), 0u) << name << "\n" << r.transcript;
        EXPECT_EQ(states[1].rfind("state frmIstoriki ", 0), 0u) << name << "\n" << r.transcript;
        EXPECT_EQ(r.starting(std::string("unload ") + name).size(), 1u) << r.transcript;
    }
}

struct SysInfoCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores, as GoogleTest demands.
    const char* name;
    std::string registry;    // registry.txt beside the drive root; empty: no file
    std::string toolFile;    // a file made under the working directory, or empty
    std::string expected;    // the start line, or the unavailable message
};

// Joins the scenario harness with the parameter, so each case runs as a separate test with its own
// registry and tool file.
class SysInfo : public ScenarioTest, public ::testing::WithParamInterface<SysInfoCase> {};

TEST_P(SysInfo, StartsTheToolTheRegistryNamesOrSaysItIsUnavailable)
{
    const SysInfoCase& c = GetParam();
    writeCatalog(entries(1));
    // The file is written only when there is something to put in it, so the case without a
    // registry meets a missing file and not an empty one.
    if (!c.registry.empty())
        writeFile("registry.txt", c.registry);
    if (!c.toolFile.empty())
        writeFile(c.toolFile, "tool");
    auto r = run("click mnuAbout1\nclick cmdSysInfo\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(c.expected)) << r.transcript;
    const auto starts = r.starting("start ");
    const auto messages = r.starting("message ");
    // Together with the line expected above, a sum of 1 means that a started tool brings no
    // message, and that the message comes without a start.
    EXPECT_EQ(starts.size() + messages.size(), 1u) << r.transcript;
    // The box stays open either way.
    EXPECT_EQ(r.starting("state ").back().rfind("state frmAbout ", 0), 0u) << r.transcript;
}

// Section heads in the form registry.txt uses; each ends its own line, so a case can add its
// NAME=value lines directly behind.
const std::string PathKey = "[SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n";
const std::string LocationKey = "[SOFTWARE\\Microsoft\\Shared Tools Location]\n";

// The cases fix an order: PATH under the first key wins and is started without a look whether the
// file is there, as the drive case makes no such file. Failing that, MSINFO under the second key
// names a directory, and MSINFO32.EXE in it is started only if it exists. Key and value names
// match in any case. The slash and 1023 letters make a value of 1024 characters, which is already
// too long and counts as unavailable.
INSTANTIATE_TEST_SUITE_P(
    Registry, SysInfo,
    ::testing::Values(
        SysInfoCase{"PathValue", PathKey + "PATH=/usr/bin/hardinfo\n", "", "start \"/usr/bin/hardinfo\""},
        SysInfoCase{"PathValueInOtherCase", "[software\\microsoft\\shared tools\\MSInfo]\nPath=/usr/bin/true\n", "",
                    "start \"/usr/bin/true\""},
        // A drive path maps to the drive root; blanks in it stay in the one word of the program.
        SysInfoCase{"PathOnTheDriveWithBlanks",
                    PathKey + "PATH=C:\\Program Files\\Common Files\\MSInfo\\msinfo32.exe\n", "",
                    "start \"\\\"drive_c/Program Files/Common Files/MSInfo/msinfo32.exe\\\"\""},
        SysInfoCase{"PathValueWinsOverLocation",
                    PathKey + "PATH=/usr/bin/hardinfo\n" + LocationKey + "MSINFO=C:\\Tools\n",
                    "drive_c/Tools/MSINFO32.EXE", "start \"/usr/bin/hardinfo\""},
        SysInfoCase{"LocationWithTheTool", LocationKey + "MSINFO=C:\\Tools\n", "drive_c/Tools/MSINFO32.EXE",
                    "start \"drive_c/Tools/MSINFO32.EXE\""},
        SysInfoCase{"LocationWithoutTheTool", LocationKey + "MSINFO=C:\\Tools\n", "", Unavailable},
        SysInfoCase{"OtherValuesOnly", PathKey + "VERSION=2\n" + LocationKey + "OTHER=C:\\Tools\n",
                    "drive_c/Tools/MSINFO32.EXE", Unavailable},
        SysInfoCase{"ValueTooLongForTheBuffer", PathKey + "PATH=/" + std::string(1023, 'x') + "\n", "", Unavailable},
        SysInfoCase{"NoRegistryFile", "", "", Unavailable}),
    [](const ::testing::TestParamInfo<SysInfoCase>& info) { return std::string(info.param.name); });

// The help command asks the viewer for the help file by its bare name; a missing file is the
// viewer's to report.
TEST_F(AuxWindows, TheHelpCommandOpensTheHelpFile)
{
    writeCatalog(entries(1));
    // The second round removes what the first one wrote, and the expectations are the same for
    // both, which shows that the program does not check for the file itself.
    for (bool present : {true, false}) {
        if (present)
            writeFile("MDHelp400.HLP", "<h2><a name=\"contents\"></a>Contents</h2>");
        else
            removeFile("MDHelp400.HLP");
        auto r = run("click mnuHelp1\nkey Ctrl+F1\n");
        ASSERT_EQ(r.status, 0) << r.transcript;
        // One line comes from the menu and one from Ctrl+F1, so both ways reach the viewer.
        EXPECT_EQ(r.starting("help ").size(), 2u) << r.transcript;
        EXPECT_TRUE(r.has("help \"MDHelp400.HLP\"")) << r.transcript;
        EXPECT_TRUE(r.starting("message ").empty()) << r.transcript;
    }
}

TEST_F(AuxWindows, ShiftF1ShowsTheShortcutKeysAndOkClosesThem)
{
    writeCatalog(entries(1));
    // The window is opened twice, by key and by menu, and closed twice, by its button and by its
    // close box. That accounts for the two loads and two unloads counted below.
    auto r = run("key Shift+F1\nstate\nclick Command1\nclick mnuHelp\nclose frmHelp\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has("state frmHelp caption=\"Melodrion 5.0x64 -  Major Shortcut Keys\" width=9810 height=5655"))
        << r.transcript;
    // A sample from the beginning, middle and end of the list. Captions are compared letter by
    // letter, dots and blanks included, so a change to the window's wording must be repeated here.
    for (const std::string& line : {
             label("frmHelp.Label1", "MAJOR SHORTCUT KEYS"),
             label("frmHelp.Label2", "MAJOR SHORTCUT KEYS"),
             label("frmHelp.Label3", "F1 ............... Previous Opus Number"),
             label("frmHelp.Label8", "F6 ............... Find Composser"),
             label("frmHelp.Label18", "Ctrl+F1......... Help File"),
             label("frmHelp.Label19", "Ctrl+B ........ Back Up Opus Files"),
             label("frmHelp.Label22", "Ctrlt+O........ By Opus No (Multi Mode)"),
             label("frmHelp.Label33", "Ctrl+F1...Help"),
             label("frmHelp.Command1", "OK"),
         })
        EXPECT_TRUE(r.has(line)) << line << "\n" << r.transcript;
    // This prefix has no blank at the end, so it takes in all the numbered labels; together they
    // must be 33.
    EXPECT_EQ(r.starting("control frmHelp.Label").size(), 33u);
    EXPECT_EQ(r.starting("load frmHelp").size(), 2u) << r.transcript;
    EXPECT_EQ(r.starting("unload frmHelp").size(), 2u) << r.transcript;
    EXPECT_EQ(r.starting("state ").back().rfind("state frmIstoriki ", 0), 0u) << r.transcript;
}

TEST_F(AuxWindows, TheDedicationWindowRemembersKAndreou)
{
    writeCatalog(entries(1));
    // Setting the read-only text is not an error: the script goes on with status 0, and only the
    // state shows that nothing was changed.
    auto r = run("click mnuDedicationItem\nset Text1 \"typed\"\nstate\nclose AlbumConv\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(
        r.has("state AlbumConv caption=\"Melodrion 5.0x64:  In memory of K. Andreou\" width=9510 height=7155"))
        << r.transcript;
    EXPECT_TRUE(r.has(label("AlbumConv.Label1", "K. ANDREOU"))) << r.transcript;
    // The biography can be read, not changed.
    const auto text = r.starting("control AlbumConv.Text1 ");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].find("typed"), std::string::npos);
    // Only a fragment is looked for, so the rest of the biography can be edited without touching
    // this test.
    EXPECT_NE(text[0].find("K. Andreou (1928 - 2004)"), std::string::npos) << text[0];
    EXPECT_GT(r.find("unload AlbumConv"), r.find("show AlbumConv"));
}

// The multi window's "&Help" menu leads to the same windows.
TEST_F(AuxWindows, TheMultiWindowsHelpMenuOpensTheSameWindows)
{
    writeCatalog(entries(2));
    // None of the windows is closed in between, so the script also shows that the multi window
    // still takes menu clicks with the shortcut keys open. From there on its menus need the form's
    // name, because another window is in front.
    auto r = run("click mnuMulti\nkey Shift+F1\nclick frmMulti.mnuHelp2\nclick frmMulti.mnuAbout\nstate frmAbout\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    ASSERT_GE(r.find("load frmMulti"), 0) << r.transcript;
    // The load of the multi window has been asserted just above; without that, this comparison
    // would prove nothing about which window the key went to.
    EXPECT_GE(r.find("load frmHelp"), r.find("load frmMulti")) << r.transcript;
    EXPECT_TRUE(r.has("help \"MDHelp400.HLP\"")) << r.transcript;
    EXPECT_TRUE(r.has(collectionSize(2))) << r.transcript;
}

} // namespace
