#include "framework/application.h"
#include "framework/codepage.h"
#include "framework/errors.h"
#include "framework/keys.h"
#include "platform/number_text.h"
#include "platform/script/script_platform.h"
#include "record_window/cover_windows/frm_cover_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace melodrion;

namespace {

class Probe : public Form {
public:
    explicit Probe(Application& app, const char* name = "frmProbe") : Form(app, name)
    {
        Control ok;
        ok.name = "cmdGo";
        ok.kind = ControlKind::Button;
        ok.caption = "&GO";
        addControl(ok);
        Control box;
        box.name = "txtBox";
        box.kind = ControlKind::TextBox;
        box.maxLength = 5;
        addControl(box);
        addMenu({"mnuTop", "&Top", "", "", true, true, false});
        addMenu({"mnuSave", "&Save", "F3", "mnuTop", true, true, false});
        addMenu({"mnuOff", "Off", "Ctrl+G", "mnuTop", false, true, false});
        for (const char* n : {"cmdGo", "mnuSave", "mnuOff"})
            onClick(n, [this, n] { log += std::string(n) + ";"; });
    }
    std::string log;
    bool previewAltX = false;

protected:
    bool keyDown(const KeyChord& k) override
    {
        if (k.alt && k.key == "X") {
            log += "preview;";
            return true;
        }
        return false;
    }
};

struct Routing {
    const char* chord;
    const char* log;
    bool took;
};

class KeyRouting : public testing::TestWithParam<Routing> {};

} // namespace

TEST_P(KeyRouting, PreviewThenShortcutsThenAccessLetters)
{
    std::ostringstream out;
    ScriptPlatform platform(out);
    Application app(platform, PathMap("/nonexistent"));
    auto& probe = static_cast<Probe&>(app.add(std::make_unique<Probe>(app)));
    app.show(probe);
    auto chord = parseKeyChord(GetParam().chord);
    ASSERT_TRUE(chord);
    EXPECT_EQ(probe.key(*chord), GetParam().took);
    EXPECT_EQ(probe.log, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyRouting,
                         testing::Values(Routing{"F3", "mnuSave;", true}, Routing{"Shift+F3", "", false},
                                         Routing{"Alt+G", "cmdGo;", true}, Routing{"Ctrl+Alt+G", "", false},
                                         Routing{"Alt+X", "preview;", true},
                                         Routing{"Ctrl+G", "", true})); // a disabled item swallows its key

TEST(KeyChord, ParsesAndWritesModifiersInOneOrder)
{
    EXPECT_EQ(parseKeyChord("Shift+Ctrl+F6")->text(), "Ctrl+Shift+F6");
    EXPECT_EQ(parseKeyChord("Alt+x")->text(), "Alt+X");
    EXPECT_FALSE(parseKeyChord("F13"));
    EXPECT_FALSE(parseKeyChord("Hyper+A"));
}

TEST(Form, UserEditsKeepToTheMaximumLengthAndListsStaySorted)
{
    std::ostringstream out;
    ScriptPlatform platform(out);
    Application app(platform, PathMap("/nonexistent"));
    auto& probe = static_cast<Probe&>(app.add(std::make_unique<Probe>(app)));
    probe.userEdit("txtBox", "abcdefgh");
    EXPECT_EQ(probe.text("txtBox"), "abcde");

    std::vector<std::string> items = {"\xE2\xE1\xF3\xDF\xEB\xE7\xF2", "brahms", "Bach", "\xC1\xE3\xE3\xDD\xEB\xE7\xF2",
                                      "Zelenka", "\xDC\xEB\xF6\xE1"};
    sortItems(items);
    const std::vector<std::string> expected = {"Bach", "brahms", "Zelenka", "\xC1\xE3\xE3\xDD\xEB\xE7\xF2",
                                               "\xDC\xEB\xF6\xE1", "\xE2\xE1\xF3\xDF\xEB\xE7\xF2"};
    EXPECT_EQ(items, expected);
}

// A counting caption counts its digits up in the window's caption; every step must read as the
// caption made afresh, across carries, jumps, another caption set in between, a new count, and a
// step that changes nothing (which is not told to the platform).
TEST(Form, ACountingCaptionReadsAsMadeAfreshAtEveryStep)
{
    std::ostringstream out;
    ScriptPlatform platform(out);
    Application app(platform, PathMap("/nonexistent"));
    auto& probe = static_cast<Probe&>(app.add(std::make_unique<Probe>(app)));
    app.show(probe);
    const std::string head = "Searching Opus No: ";
    CountingCaption counting;
    auto expected = [&](std::int32_t n, std::int32_t count) { return head + numberText(n) + "  of " + numberText(count); };
    struct Step {
        std::int32_t counter, count;
        const char* otherCaption; // set just before the step, or nullptr
    };
    const Step steps[] = {{1, 1200, nullptr}, {2, 1200, nullptr}, {9, 1200, nullptr},   {10, 1200, nullptr},
                          {11, 1200, nullptr}, {99, 1200, nullptr}, {100, 1200, nullptr}, {100, 1200, nullptr},
                          {101, 1200, "Idle"},  {102, 1200, nullptr}, {999, 1200, nullptr}, {1000, 1200, nullptr},
                          {1001, 1201, nullptr}, {1002, 1201, nullptr}, {7, 1201, nullptr},  {-1, 1201, nullptr},
                          {0, 1201, nullptr},   {1, 1201, nullptr}};
    for (const Step& s : steps) {
        if (s.otherCaption)
            probe.setCaption(s.otherCaption);
        probe.setCaption(counting, head, s.counter, s.count);
        ASSERT_EQ(probe.caption(), expected(s.counter, s.count)) << s.counter;
    }
    platform.flush();
    const std::string t = out.str();
    std::size_t told = 0;
    for (std::size_t at = 0; (at = t.find("caption frmProbe \"Searching", at)) != std::string::npos; ++at)
        ++told;
    EXPECT_EQ(told, std::size(steps) - 1); // the repeated 100 changed nothing
}

// A picture box given the same file again keeps it without reading it anew, and a file checked for
// one box is not read again for another; but a file that changed on disk meanwhile is read again:
// a cover cut since it was shown is refused in every box, a mended one shown.
TEST(PictureBox, ReadsAFileAgainOnlyWhenItChanged)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("melodrion-picture-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "cover.jpg";
    const auto put = [&](const char* fixture, std::size_t cut) {
        std::ifstream in(fs::path(MELODRION_FIXTURES) / "pictures" / fixture, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        bytes.resize(std::min(bytes.size(), cut));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };
    std::ostringstream out;
    ScriptPlatform platform(out);
    Application app(platform, PathMap("/nonexistent"));
    Form& form = app.add(std::make_unique<FrmCoverPicture>(app, "frmCoverImage"));

    put("wide-600x400.jpg", SIZE_MAX);
    loadWholePicture(form, "Image1", file.string());
    EXPECT_EQ(form.control("Image1").pictureWidth, 600);
    EXPECT_TRUE(form.showsUnchanged("Image1", file.string()));
    loadWholePicture(form, "Image1", file.string()); // the same, unchanged: kept

    loadWholePicture(form, "Image2", file.string()); // another box: the check found before serves

    put("wide-600x400.jpg", 1600); // cut inside its picture data (of 1712 bytes), so its size changed
    EXPECT_FALSE(form.showsUnchanged("Image1", file.string()));
    EXPECT_THROW(loadWholePicture(form, "Image1", file.string()), Failure);
    EXPECT_THROW(loadWholePicture(form, "Image2", file.string()), Failure);

    put("square-400x400.jpg", SIZE_MAX);
    loadWholePicture(form, "Image1", file.string());
    EXPECT_EQ(form.control("Image1").pictureWidth, 400);
    fs::remove_all(dir);
}

// The driver writes a counting caption's line from the line before it when only digits changed;
// every line must still read as the caption it tells, through carries, a buffer written out in
// between, other windows' captions and other lines, a caption set whole, a window hidden while its
// caption changed, and heads whose bytes the transcript escapes or converts.
TEST(Transcript, ACountingCaptionIsToldAsItReadsAtEveryStep)
{
    std::ostringstream out;
    std::string expected;
    {
        ScriptPlatform platform(out);
        Application app(platform, PathMap("/nonexistent"));
        auto& probe = static_cast<Probe&>(app.add(std::make_unique<Probe>(app)));
        auto& other = static_cast<Probe&>(app.add(std::make_unique<Probe>(app, "frmOther")));
        app.show(probe);
        platform.flush();
        expected = out.str();
        const std::string heads[] = {"Searching Opus No: ", "\xD8\xDC\xF7\xED\xF9 \"No\": ", "Tab\there: "};
        CountingCaption counting, otherCounting;
        auto tell = [&](const Form& f) {
            expected += "caption " + f.name() + " " + quote(codepage::toUtf8(f.caption())) + "\n";
        };
        for (const std::string& head : heads)
            for (std::int32_t n = 1; n <= 40000; ++n) {
                const std::string before = probe.caption();
                probe.setCaption(counting, head, n, 40000);
                if (probe.caption() != before)
                    tell(probe);
                if (n % 997 == 0) {
                    platform.line("message between");
                    expected += "message between\n";
                }
                if (n % 4999 == 0) {
                    probe.setCaption("A caption set whole");
                    tell(probe);
                }
                if (n % 7919 == 0) {
                    other.setCaption(otherCounting, head, n, 40000); // not loaded: not told
                    app.show(other);
                    expected += "load " + other.name() + "\nshow " + other.name() + "\n";
                    other.setCaption(otherCounting, head, n + 1, 40000);
                    tell(other);
                    app.unload(other);
                    expected += "unload " + other.name() + "\n";
                }
                if (n % 12007 == 0) {
                    // Counted on while the window is not loaded (untold), then loaded afresh.
                    app.unload(probe);
                    expected += "unload " + probe.name() + "\n";
                    for (int k = 0; k < 15; ++k)
                        probe.setCaption(counting, head, ++n, 40000);
                    app.show(probe);
                    expected += "load " + probe.name() + "\nshow " + probe.name() + "\n";
                }
                if (n % 9973 == 0) {
                    // A line that fills most of the buffer, written over whatever it held, with
                    // room left for the next caption's.
                    platform.line(std::string(ScriptPlatform::BufferBytes - 200, 'x'));
                    expected += std::string(ScriptPlatform::BufferBytes - 200, 'x') + "\n";
                }
            }
    }
    const std::string got = out.str();
    const auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
    EXPECT_TRUE(got == expected) << "first difference at byte " << at << ": ..."
                                 << got.substr(static_cast<std::size_t>(std::max<long>(0, at - 300)), 400);
}

TEST(Transcript, EveryTextIsWrittenAsQuotedUtf8WhateverItsLengthAndBytes)
{
    // Lines gathered in the driver's buffer must read as the plain way of writing them would:
    // the head, the text in UTF-8 with its escapes, the closing quote. The texts hold every byte,
    // short and long, plain and not, and enough of them to fill the buffer many times over.
    std::vector<std::string> texts = {"", "a", "x\"y", "back\\slash", "tab\there\r\n", std::string(15, 'p'),
                                      std::string(16, 'p'), std::string(31, 'p') + "\xe1", std::string(32, 'p'),
                                      std::string(33, 'q') + "\"", "\xc1\xe8\xde\xed\xe1 \xd3\xf5\xec\xf6\xf9\xed\xdf\xe1",
                                      std::string(70000, 'L'), std::string(30000, '\xe1')};
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    texts.push_back(all);
    texts.push_back(all.substr(0, 40));
    texts.push_back(all.substr(200));
    for (int n = 0; n < 3000; ++n)
        texts.push_back(std::string(static_cast<std::size_t>(n % 97), static_cast<char>('!' + n % 90)) +
                        (n % 3 ? "\xe1" : "") + std::string(static_cast<std::size_t>(n % 41), 'z'));

    std::ostringstream out;
    std::string expected;
    {
        ScriptPlatform platform(out);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string head = i % 2 ? "status frmProbe 2 \"" : "draw frmProbe \"";
            platform.quotedLine(head, texts[i]);
            expected += head.substr(0, head.size() - 1) + quote(codepage::toUtf8(texts[i])) + "\n";
            if (i % 500 == 0) {
                platform.line("message between");
                expected += "message between\n";
            }
        }
    }
    const std::string got = out.str();
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "first difference at byte "
                                 << std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
}
