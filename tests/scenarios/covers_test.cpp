/*
 * Checks the pictures that belong to an entry: the medium icon, the cover in the side panel, the
 * enlarged front and back windows, and copying to the clipboard. The fixture class makes the
 * Covers folder and fills it with good, damaged or cut copies of a few pictures. A test then
 * writes a catalogue whose identities lead to those files, or to none, and runs a script over it.
 * The panel's caption line and picture outlive a move made while the panel is closed, so the order
 * of opening, closing and moving in a script decides what is expected.
 */
#include "harness.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace melodrion::testing;
namespace fs = std::filesystem;

namespace {

const std::string Pictures = MELODRION_FIXTURES "/pictures/";
constexpr const char* Wide = "wide-600x400.jpg";
constexpr const char* Tall = "tall-300x450.jpg";
constexpr const char* Square = "square-400x400.jpg";
constexpr const char* Damaged = "damaged-cut-before-frame.jpg";

const char* const IconFiles[] = {"45.jpg", "78.jpg", "Sa.jpg", "Cd.jpg", "Da.jpg", "Dv.jpg", "Lp.jpg",
                                 "Dt.jpg", "Rl.jpg", "Dc.jpg", "Mc.jpg", "Vc.jpg", "Md.jpg", "MP3.jpg"};

std::string msg(const std::string& icon, const std::string& text)
{
    return "message title=\"Melodrion 5.0x64\" icon=" + icon + " buttons=OK default=1 text=\"" + text + "\" -> OK";
}

// The transcript escapes its text: a line break appears as the characters \r\n and a backslash as
// two, and the C++ literals double each of these again. The folder named in the message is fixed,
// wherever the test keeps its files. A key with backslashes must arrive already escaped.
std::string notFound(const std::string& key)
{
    return msg("warning", "CD,DVD,LP or Tape Cover Image:\\r\\nC:\\\\Program Files\\\\Melodrion400\\\\Covers\\\\" + key +
                              ".jpg\\r\\nwas not found.");
}

const std::string Copied = msg("information", "This Cover Image was copied to the Clipboard");

// An image box's line of a state; no file: no picture.
std::string image(const std::string& control, const std::string& file, const std::string& size, bool border,
                  const std::string& box)
{
    // The border is passed separately because it does not follow from the picture: an empty icon
    // box has none, while an empty panel box keeps it. Without a file the size is not written, so
    // callers may pass any value.
    return "control " + control + " text=\"\" visible=1 enabled=1 picture=" +
           (file.empty() ? std::string("none") : "\"" + file + "\" size=" + size) + " border=" + (border ? "1" : "0") +
           " box=" + box;
}

// What the last state says an image box holds: "none" or "\"FILE\" size=WxH".
std::string pictureOf(const ScriptRun& r, const std::string& control)
{
    // A script may print several states, so the last line counts. "?" matches no expected picture,
    // which makes a missing control fail instead of passing as "none".
    auto lines = r.starting("control " + control + " ");
    if (lines.empty())
        return "?";
    const std::string& l = lines.back();
    auto from = l.find("picture=") + 8;
    return l.substr(from, l.find(" border=") - from);
}

std::string button(const std::string& control, const std::string& caption, bool visible = true)
{
    return "control " + control + " text=\"\" visible=" + (visible ? "1" : "0") + " enabled=1 caption=\"" + caption +
           "\"";
}

// The panel as a state shows it: width, button, menu and the caption line.
void expectPanel(const ScriptRun& r, bool open, const std::string& coverLine, const std::string& where = "")
{
    // Width, button caption and menu change together: an open panel is 15000 wide, offers TEXT to
    // close it and enables the cover menu, while a closed one is 11200 wide and offers IMAGE. The
    // caption line is a separate argument, as it remains after closing.
    const std::string width = open ? " width=15000 " : " width=11200 ";
    auto states = r.starting("state frmIstoriki ");
    ASSERT_FALSE(states.empty()) << where;
    EXPECT_NE(states.back().find(width), std::string::npos) << where << "\n" << r.transcript;
    EXPECT_TRUE(r.has(button("frmIstoriki.Command10", open ? "TEXT" : "IMAGE"))) << where;
    EXPECT_TRUE(r.has(std::string("menu frmIstoriki.mnuCoverImage caption=\"Cover Image\" enabled=") +
                      (open ? "1" : "0")))
        << where;
    EXPECT_TRUE(r.has("control frmIstoriki.Label19 text=\"\" visible=1 enabled=1 caption=\"" + coverLine + "\""))
        << where << "\n" << r.transcript;
}

std::vector<std::string> messages(const ScriptRun& r) { return r.starting("message "); }

class Covers : public ScenarioTest {
protected:
    void SetUp() override
    {
        ScenarioTest::SetUp();
        fs::create_directories(coversDir());
    }
    // Without overwrite_existing the copy would fail on a name already taken. The name may hold a
    // relative path: "../../x.jpg" lands outside the Covers folder, and "CD/1234.jpg" needs its
    // subfolder beforehand.
    void cover(const char* fixture, const std::string& name) const
    {
        fs::copy_file(Pictures + fixture, coversDir() / name, fs::copy_options::overwrite_existing);
    }
    // A copy of a fixture cut inside its picture data, after the scan has started.
    static void cutInScan(const char* fixture, const fs::path& to)
    {
        std::ifstream in(Pictures + fixture, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // FF DA is the JPEG marker that starts a scan, so the headers before it stay whole. Of the
        // bytes from there to the end the last third is dropped: with 9000 bytes and the marker at
        // 600, 8400 / 3 = 2800 go and 6200 remain.
        const size_t scan = bytes.find("\xFF\xDA");
        std::ofstream(to, std::ios::binary) << bytes.substr(0, bytes.size() - (bytes.size() - scan) / 3);
    }
    // All names get the same 32x32 picture, so only the file name in the transcript tells the
    // icons apart. A test that wants its own file under one of these names must list it in except,
    // because this copy does not overwrite and copying over it later would fail.
    void icons(const std::vector<std::string>& except = {}) const
    {
        for (const char* f : IconFiles)
            if (std::find(except.begin(), except.end(), f) == except.end())
                fs::copy_file(Pictures + "icon-32x32.jpg", m_dir / f);
    }
};

struct IconCase {
    const char* name;
    const char* identity;
    const char* icon; // or "none"
};

class MediaIcons : public Covers, public ::testing::WithParamInterface<IconCase> {};

TEST_P(MediaIcons, FirstRowWhoseTextTheStoredIdentityHoldsDecides)
{
    const auto& c = GetParam();
    icons();
    writeCatalog({{c.identity, "", "", "", "", ""}});
    auto r = run("state\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    const bool none = std::string(c.icon) == "none";
    EXPECT_TRUE(r.has(image("frmIstoriki.Image1", none ? "" : c.icon, "32x32", !none, "735x735"))) << r.transcript;
}

// The order of the rows matters where one text contains another. "SACD 2041" also holds "CD" and
// "DVD-A 17" also holds "DVD", yet the more specific icon wins; "CD-45 xyz" and "LP-78 Odeon" take
// 45.jpg and 78.jpg instead of the CD and LP icons. Case counts, so "cd 100" has no icon.
INSTANTIATE_TEST_SUITE_P(Table, MediaIcons, ::testing::Values(
    IconCase{"SacdBeforeCd", "SACD 2041", "Sa.jpg"},
    IconCase{"DvdAudioBeforeDvd", "DVD-A 17", "Da.jpg"},
    IconCase{"FortyFiveFirst", "CD-45 xyz", "45.jpg"},
    IconCase{"Record45", "Decca r45 11", "45.jpg"},
    IconCase{"SeventyEight", "LP-78 Odeon", "78.jpg"},
    IconCase{"Cd", "CD 1234 Deutsche", "Cd.jpg"},
    IconCase{"Dvd", "DVD 5", "Dv.jpg"},
    IconCase{"Lp", "LP 123", "Lp.jpg"},
    IconCase{"Dat", "DAT 9", "Dt.jpg"},
    IconCase{"Reel", "REEL 2", "Rl.jpg"},
    IconCase{"Dcc", "DCC 1", "Dc.jpg"},
    IconCase{"Mc", "MC 12", "Mc.jpg"},
    IconCase{"Vc", "VC 3", "Vc.jpg"},
    IconCase{"Md", "MD 9", "Md.jpg"},
    IconCase{"Mp3", "MP3 disc", "MP3.jpg"},
    IconCase{"CaseKept", "cd 100", "none"},
    IconCase{"NoMedium", "Tape 5", "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// An icon file that is missing, damaged or cut short shows no icon: the box never keeps the
// medium of the entry shown before.
TEST_F(Covers, NoMatchOrABadIconFileClearsTheIcon)
{
    icons({"Lp.jpg", "Mc.jpg", "Md.jpg"});
    fs::copy_file(Pictures + Damaged, m_dir / "Mc.jpg");
    cutInScan("icon-32x32.jpg", m_dir / "Md.jpg");
    writeCatalog({{"CD 1", "", "", "", "", ""}, {"LP 2", "", "", "", "", ""}, {"MC 3", "", "", "", "", ""},
                  {"MD 4", "", "", "", "", ""}, {"cd 5", "", "", "", "", ""}, {"CD 6", "", "", "", "", ""}});
    auto r = run("state\nclick cmdNext\nstate\nclick cmdNext\nstate\nclick cmdNext\nstate\nclick cmdNext\nstate\n"
                 "click cmdNext\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto lines = r.starting("control frmIstoriki.Image1 ");
    // Each state gives one line, so lines[i] belongs to entry i + 1. The good icon at both ends
    // shows that the box is cleared in between and can be filled again afterwards.
    ASSERT_EQ(lines.size(), 6u);
    const std::string cd = image("frmIstoriki.Image1", "Cd.jpg", "32x32", true, "735x735");
    const std::string none = image("frmIstoriki.Image1", "", "", false, "735x735");
    EXPECT_EQ(lines[0], cd);
    EXPECT_EQ(lines[1], none); // Lp.jpg missing
    EXPECT_EQ(lines[2], none); // Mc.jpg damaged
    EXPECT_EQ(lines[3], none); // Md.jpg cut inside its picture data
    EXPECT_EQ(lines[4], none); // no medium
    EXPECT_EQ(lines[5], cd);
    EXPECT_TRUE(r.has(caption(5, 6))); // the caption came before the icon
}

struct PanelPicture {
    const char* name;
    const char* fixture;
    const char* size;
    const char* panelBox;
    // True only for a cover wider than it is high; the 400x400 square goes to the tall box.
    bool wide;
};

class PanelPictures : public Covers, public ::testing::WithParamInterface<PanelPicture> {};

TEST_P(PanelPictures, OpenInTheirBoxesAndEnlargeIntoTheWideOrTheTallBox)
{
    const auto& c = GetParam();
    // Only the leading "CD 1234" of the identity names the file and appears in the caption.
    cover(c.fixture, "CD 1234.jpg");
    writeCatalog({{"CD 1234 Deutsche", "", "", "", "", ""}});
    auto r = run("click Command10\nstate frmIstoriki\nclick Image2\nstate frmCoverImage\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(messages(r).empty()) << r.transcript;
    expectPanel(r, true, "Cover of CD 1234");
    const std::string pic = "CD 1234.jpg";
    EXPECT_TRUE(r.has(image("frmIstoriki.Image2", pic, c.size, true, c.panelBox))) << r.transcript;
    EXPECT_TRUE(r.has("caption frmCoverImage \"Melodrion 5.0x64 - My Music Collection - Cover of CD 1234\""));
    EXPECT_TRUE(r.has("state frmCoverImage caption=\"Melodrion 5.0x64 - My Music Collection - Cover of CD 1234\" "
                      "width=10485 height=9960"));
    // One of the two boxes in the enlarged window holds the cover, and only that box has a visible
    // COPY button. The other must be empty, not merely covered up.
    EXPECT_TRUE(r.has(image("frmCoverImage.Image1", c.wide ? pic : "", c.size, false, "10095x8055")));
    EXPECT_TRUE(r.has(image("frmCoverImage.Image2", c.wide ? "" : pic, c.size, false, "10395x9615")));
    EXPECT_TRUE(r.has(button("frmCoverImage.Command1", "COPY", c.wide)));
    EXPECT_TRUE(r.has(button("frmCoverImage.Command2", "COPY", !c.wide)));
}

INSTANTIATE_TEST_SUITE_P(Shapes, PanelPictures, ::testing::Values(
    PanelPicture{"Wide", Wide, "600x400", "3615x3150", true},
    PanelPicture{"Tall", Tall, "300x450", "3615x5415", false},
    PanelPicture{"Square", Square, "400x400", "3615x5415", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Covers, TextClosesThePanelAndImageOpensItAgainAtFullHeight)
{
    cover(Wide, "CD 1234.jpg");
    cover(Tall, "CD 5678.jpg");
    writeCatalog({{"CD 1234 Deutsche", "", "", "", "", ""}, {"CD 5678", "", "", "", "", ""}});
    auto r = run("click Command10\nclick Command10\nstate\n");
    expectPanel(r, false, "Cover of CD 1234");
    // The wide cover of entry 1 leaves the panel box 3150 high. Opening the panel again on a tall
    // cover has to bring back 5415, so a height kept from the first cover would fail here.
    r = run("click Command10\nclick Command10\nclick CmdLast\nclick Command10\nstate\n");
    expectPanel(r, true, "Cover of CD 5678");
    EXPECT_TRUE(r.has(image("frmIstoriki.Image2", "CD 5678.jpg", "300x450", true, "3615x5415")));
}

class MissingCovers : public Covers, public ::testing::WithParamInterface<const char*> {};

// A key that would reach outside the Covers folder has no cover file, even where a file lies there.
TEST_P(MissingCovers, WarnWithTheFullPathAndCloseThePanel)
{
    const std::string identity = GetParam();
    // The subfolder must exist before the copy into it. With both files in place, a forward-slash
    // key simply joined to the folder would find a picture, so the warning shows that the key
    // itself is refused and not that a file is lacking.
    fs::create_directories(coversDir() / "CD");
    cover(Wide, "CD/1234.jpg");
    cover(Wide, "../../x.jpg");
    writeCatalog({{identity, "", "", "", "", ""}});
    // One script tries three uses of a cover, opening the panel, enlarging the front and showing
    // the back, and each gives its own message.
    auto r = run("click Command10\nstate\nclick Image2\nclick frmIstoriki.Label20\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    std::string key = identity; // as the transcript writes it
    // Doubles each backslash; stepping by 2 passes over the pair, so the inserted one is not found
    // again. In ..\..\x they stand at 2 and 5: the first insertion moves the second to 6, and the
    // result is ..\\..\\x as expected.
    for (size_t at = 0; (at = key.find('\\', at)) != std::string::npos; at += 2)
        key.insert(at, 1, '\\'); // one character: GCC 12 warns falsely of an overlap for a string
    ASSERT_EQ(messages(r).size(), 3u) << r.transcript;
    EXPECT_EQ(messages(r)[0], notFound(key));
    EXPECT_EQ(messages(r)[1], msg("warning", "Image Loading Error"));
    EXPECT_EQ(messages(r)[2], msg("warning", "Back Cover image does not exist"));
    expectPanel(r, false, "Cover of " + key);
    EXPECT_TRUE(r.has(image("frmIstoriki.Image2", "", "", true, "3615x5415")));
    EXPECT_TRUE(r.has("unload frmCoverImage"));
    EXPECT_TRUE(r.has("unload frmBackImage"));
    EXPECT_TRUE(r.starting("clipboard").empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, MissingCovers, ::testing::Values("CD 9999", "../../x", "..\\..\\x", "CD/1234"));

// A damaged file leaves the panel open with no picture; nothing is said and nothing copied. A file
// cut inside its picture data counts as damaged: no box shows half a cover.
class DamagedCovers : public Covers, public ::testing::WithParamInterface<const char*> {
protected:
    void damaged(const std::string& name) const
    {
        // "cut-in-scan" is not a file name but asks for a cut made on the spot; other parameters
        // name a fixture to copy. The std::string makes this a comparison of text instead of
        // pointers.
        if (std::string(GetParam()) == "cut-in-scan")
            cutInScan(Wide, coversDir() / name);
        else
            cover(GetParam(), name);
    }
};

TEST_P(DamagedCovers, LeaveTheOpenPanelWithoutAPicture)
{
    cover(Wide, "CD 1111.jpg");
    damaged("CD 2222.jpg");
    damaged("CD 2222B.jpg");
    writeCatalog({{"CD 1111", "", "", "", "", ""}, {"CD 2222", "", "", "", "", ""}});
    // The damaged cover is reached in two ways: by opening the panel on entry 2, and by moving
    // there with the panel open on entry 1, whose good picture must then disappear.
    for (const char* way : {"click CmdLast\nclick Command10\n", "click Command10\nclick cmdNext\n"}) {
        auto r = run(std::string(way) + "state\nclick Label19\n");
        ASSERT_EQ(r.status, 0) << r.transcript;
        EXPECT_TRUE(messages(r).empty()) << r.transcript;
        expectPanel(r, true, "Cover of CD 2222", way);
        EXPECT_TRUE(r.has(image("frmIstoriki.Image2", "", "", true, "3615x5415"))) << way << r.transcript;
        EXPECT_TRUE(r.starting("clipboard").empty());
    }
    auto r = run("click CmdLast\nclick Command10\nclick Image2\nclick frmIstoriki.Label20\n");
    // A damaged front cover is silent in the panel and is reported only when enlarged. A damaged
    // back cover gets the same text as a missing one, although the file CD 2222B.jpg is there.
    EXPECT_EQ(messages(r), (std::vector<std::string>{msg("warning", "Image Loading Error"),
                                                     msg("warning", "Back Cover image does not exist")}));
    EXPECT_EQ(r.starting("unload frmCoverImage").size(), 1u);
    EXPECT_EQ(r.starting("unload frmBackImage").size(), 1u);
}

// The suffix goes by position in Values, so reordering the values means changing this too. The
// parameters cannot serve as names themselves, since gtest does not accept dashes and dots there.
INSTANTIATE_TEST_SUITE_P(Files, DamagedCovers, ::testing::Values(Damaged, "cut-in-scan"),
                         [](const auto& info) { return std::string(info.index == 0 ? "CutBeforeFrame" : "CutInScan"); });

// Entries 1 and 2 have covers, 3 has none; Last and First leave the panel as it was.
// Every way of arriving at an entry shows its cover in the open panel, or warns and closes the
// panel when the entry has none.
TEST_F(Covers, EveryWayOfArrivingRefreshesTheOpenPanel)
{
    cover(Wide, "CD 1111.jpg");
    cover(Tall, "CD 2222.jpg");
    cover(Wide, "CD 4444.jpg");
    writeCatalog({{"CD 1111", "Bach", "One", "", "", ""},
                  {"CD 2222", "Bach", "Two", "", "", ""},
                  {"CD 3333", "Bach", "Three", "", "", ""},
                  {"CD 4444", "", "", "", "", ""}});
    const std::string wide1 = "\"CD 1111.jpg\" size=600x400", tall2 = "\"CD 2222.jpg\" size=300x450";
    const auto asked = [](const std::string& box, const std::string& answer) {
        return "message title=\"Melodrion 5.0x64\" icon=question " + box + " -> " + answer;
    };
    const std::string print2 = asked("buttons=YesNoCancel default=1 text=\"Do you Wish to Print Opus Number  2 ;\"",
                                     "Cancel");
    // The messages are compared whole and in order, so an unexpected box fails a row too. For
    // "3333" the cover warning comes before the print question. The CmdFirst and CmdLast rows
    // expect the open panel to take the new entry's cover, as after other moves. A deleted entry
    // reads ~~~ and has no cover, so the panel warns and closes; three blanks follow in the
    // warning and four in the caption line. In the last row the closed panel keeps the line and
    // picture of entry 1.
    struct Way {
        const char* scenario;
        std::vector<std::string> messages;
        bool open;
        std::string line;
        std::string picture;
    } ways[] = {
        {"click Command10\nclick cmdNext\n", {}, true, "Cover of CD 2222", tall2},
        {"click Command10\nkey F2\nkey F2\n", {notFound("CD 3333")}, false, "Cover of CD 3333", "none"},
        {"click CmdLast\nclick cmdPrevious\nclick cmdPrevious\nclick Command10\nclick cmdPrevious\n", {}, true,
         "Cover of CD 1111", wide1},
        {"click cmdNext\nclick Command10\nclick CmdFirst\n", {}, true, "Cover of CD 1111", wide1},
        {"click Command10\nclick CmdLast\n", {}, true, "Cover of CD 4444", "\"CD 4444.jpg\" size=600x400"},
        // The refusal at the end refreshes too.
        {"click Command10\nkey Alt+Left\n", {msg("warning", "First Opus Number Reached")}, true, "Cover of CD 1111",
         wide1},
        {"click Command10\ntype \"2\"\nclick cmdFindcode\n", {}, true, "Cover of CD 2222", tall2},
        {"click cmdNext\nclick Command10\ntype \"9\"\nclick cmdFindcode\n",
         {msg("information", "Opus Number 9 was Not Found")}, true, "Cover of CD 2222", tall2},
        {"click Command10\ntype \"3333\"\npress Cancel\nkey F5\n",
         {notFound("CD 3333"),
          asked("buttons=YesNoCancel default=1 text=\"Do you Wish to Print Opus Number  3 ;\"", "Cancel")},
         false, "Cover of CD 3333", "none"},
        {"click Command10\ntype \"Two\"\npress Cancel\nkey F7\n", {print2}, true, "Cover of CD 2222", tall2},
        {"click Command10\ntype \"Bach\"\ntype \"Two\"\npress Cancel\nkey Ctrl+F6\n", {print2}, true,
         "Cover of CD 2222", tall2},
        {"click CmdLast\nclick Command10\ntype \"2\"\nclick cmdPaste\n", {}, true, "Cover of CD 2222", tall2},
        {"click Command10\npress Yes\nclick mnuDelete\n",
         {asked("buttons=YesNo default=2 text=\"Do you wish to Delete Opus Number 1 ;\"", "Yes"), notFound("~~~   ")},
         false, "Cover of ~~~    ", "none"},
        {"click Command10\nclick cmdNext\nclick CmdFirst\nkey Ctrl+G\n", {}, true, "Cover of CD 1111", wide1},
        // Closed, the panel stays closed whatever moves.
        {"click Command10\nclick Command10\nclick cmdNext\nkey Ctrl+G\n", {}, false, "Cover of CD 1111", wide1},
    };
    for (const auto& w : ways) {
        // Written anew for each row, because the delete row changes the catalogue and would spoil
        // the rows after it.
        writeCatalog({{"CD 1111", "Bach", "One", "", "", ""},
                      {"CD 2222", "Bach", "Two", "", "", ""},
                      {"CD 3333", "Bach", "Three", "", "", ""},
                      {"CD 4444", "", "", "", "", ""}});
        auto r = run(std::string(w.scenario) + "state\n");
        ASSERT_EQ(r.status, 0) << r.transcript;
        EXPECT_EQ(messages(r), w.messages) << w.scenario << "\n" << r.transcript;
        expectPanel(r, w.open, w.line, w.scenario);
        EXPECT_EQ(pictureOf(r, "frmIstoriki.Image2"), w.picture) << w.scenario << "\n" << r.transcript;
    }
}

TEST_F(Covers, EscClosesTheEnlargedCovers)
{
    cover(Wide, "CD 1111.jpg");
    cover(Tall, "CD 1111B.jpg");
    writeCatalog({{"CD 1111", "", "", "", "", ""}});
    auto r = run("click Command10\nclick Image2\nkey Esc\nstate\nclick Label20\nkey Esc\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(messages(r).empty()) << r.transcript;
    EXPECT_GT(r.find("unload frmCoverImage"), r.find("show frmCoverImage")) << r.transcript;
    EXPECT_GT(r.find("unload frmBackImage"), r.find("show frmBackImage")) << r.transcript;
    // No state after an Esc may list anything but the main form, so an enlarged window left open
    // fails here.
    for (const auto& state : r.starting("state "))
        EXPECT_EQ(state.rfind("state frmIstoriki ", 0), 0u) << r.transcript;
}

TEST_F(Covers, EnlargedWindowsAreReusedAndBackTakesTheCaptionLineAsItStands)
{
    cover(Wide, "CD 1111.jpg");
    cover(Tall, "CD 2222.jpg");
    cover(Tall, "CD 2222B.jpg");
    cover(Wide, "CD 1111B.jpg");
    writeCatalog({{"CD 1111", "", "", "", "", ""}, {"CD 2222", "", "", "", "", ""}});
    // The enlarged windows stay open while the main form is used, so its controls are addressed
    // with the form's name. Entry 2's cover goes into the window already loaded for entry 1, which
    // gives one load and two shows.
    auto r = run("click Command10\nclick Image2\nclick frmIstoriki.cmdNext\nclick frmIstoriki.Image2\n"
                 "state frmCoverImage\nclick frmIstoriki.Command10\nclick frmIstoriki.CmdFirst\n"
                 "click frmIstoriki.Label20\nstate frmBackImage\nclick frmIstoriki.cmdNext\nclick frmIstoriki.Label20\n"
                 "state frmBackImage\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(messages(r).empty()) << r.transcript;
    EXPECT_EQ(r.starting("load frmCoverImage").size(), 1u);
    EXPECT_EQ(r.starting("show frmCoverImage").size(), 2u);
    EXPECT_EQ(r.starting("load frmBackImage").size(), 1u);
    // The reused front window holds entry 2's tall cover, with only the tall box's COPY button.
    int front = r.find("state frmCoverImage caption=\"Melodrion 5.0x64 - My Music Collection - Cover of CD 2222\" "
                       "width=10485 height=9960");
    ASSERT_GE(front, 0) << r.transcript;
    EXPECT_EQ(r.lines[front + 1], image("frmCoverImage.Image1", "", "", false, "10095x8055"));
    EXPECT_EQ(r.lines[front + 2], image("frmCoverImage.Image2", "CD 2222.jpg", "300x450", false, "10395x9615"));
    EXPECT_EQ(r.lines[front + 3], button("frmCoverImage.Command1", "COPY", false));
    EXPECT_EQ(r.lines[front + 4], button("frmCoverImage.Command2", "COPY", true));
    // Closing the panel on entry 2 left its line; First moved without refreshing it.
    int back = r.find("state frmBackImage caption=\"Melodrion 5.0x64 - My Music Collection - Cover of CD 2222 Back\" "
                      "width=10485 height=9960");
    ASSERT_GE(back, 0) << r.transcript;
    // Caption and picture come from different places: the caption from the line still reading CD
    // 2222, the picture from the current entry, which is 1 again after CmdFirst.
    EXPECT_EQ(r.lines[back + 1], image("frmBackImage.Image1", "CD 1111B.jpg", "600x400", false, "10095x8055"));
    EXPECT_EQ(r.lines[back + 3], button("frmBackImage.Command1", "COPY", true));
    EXPECT_EQ(r.lines[back + 4], button("frmBackImage.Command2", "COPY", false));
    // Both state lines have the same text, so the search starts behind the first hit; from the top
    // it would return that one again.
    int again = r.find("state frmBackImage caption=\"Melodrion 5.0x64 - My Music Collection - Cover of CD 2222 Back\" "
                       "width=10485 height=9960", back + 1);
    ASSERT_GT(again, back) << r.transcript;
    EXPECT_EQ(r.lines[again + 2], image("frmBackImage.Image2", "CD 2222B.jpg", "300x450", false, "10395x9615"));
    EXPECT_EQ(r.lines[again + 3], button("frmBackImage.Command1", "COPY", false));
}

TEST_F(Covers, CopiesThePanelAndEitherEnlargedBoxToTheClipboard)
{
    cover(Wide, "CD 1111.jpg");
    cover(Tall, "CD 1111B.jpg");
    writeCatalog({{"CD 1111", "", "", "", "", ""}});
    // Three copies succeed: the panel, the enlarged front and the enlarged back. The back cover is
    // tall, so Command2 is its visible button and gives 300x450, and the last click on Command1
    // must add no line.
    auto r = run("click Command10\nclick Label19\nclick Image2\nclick frmCoverImage.Command1\n"
                 "click frmIstoriki.Label20\nclick frmBackImage.Command2\nclick frmBackImage.Command1\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    std::vector<std::string> got;
    for (const auto& l : r.lines)
        if (l.rfind("clipboard ", 0) == 0 || l.rfind("message ", 0) == 0)
            got.push_back(l);
    // The hidden COPY button of the back window does nothing.
    EXPECT_EQ(got, (std::vector<std::string>{"clipboard 600x400", Copied, "clipboard 600x400", Copied,
                                             "clipboard 300x450", Copied}))
        << r.transcript;
}

TEST_F(Covers, CopyingFromThePanelWithNoPictureCopiesNothing)
{
    // No cover file exists and the panel is never opened, so the caption line is clicked while the
    // picture box is empty. Neither a clipboard line nor the confirmation may appear.
    writeCatalog({{"CD 1111", "", "", "", "", ""}});
    auto r = run("click Label19\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.starting("clipboard").empty());
    EXPECT_TRUE(messages(r).empty());
}

} // namespace
