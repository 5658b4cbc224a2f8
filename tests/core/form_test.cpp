#include "platform/application.h"
#include "platform/keys.h"
#include "platform/script/script_platform.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace melodrion;

namespace {

class Probe : public Form {
public:
    explicit Probe(Application& app) : Form(app, "frmProbe")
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
