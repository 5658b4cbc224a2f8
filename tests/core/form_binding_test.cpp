#include "framework/application.h"
#include "framework/errors.h"
#include "platform/script/script_platform.h"
#include "program.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace melodrion;

namespace {

// A window with one of each thing a handler binds to.
class Bindable : public Form {
public:
    explicit Bindable(Application& app) : Form(app, "frmBindable")
    {
        Control go;
        go.name = "cmdGo";
        go.kind = ControlKind::Button;
        addControl(go);
        Control box;
        box.name = "txtBox";
        box.kind = ControlKind::TextBox;
        addControl(box);
        Control list;
        list.name = "cboList";
        list.kind = ControlKind::ComboBox;
        addControl(list);
        addMenu({"mnuTop", "&Top", "", "", true, true, false});
        addMenu({"", "-", "", "mnuTop", true, true, true});
        addMenu({"mnuSave", "&Save", "F3", "mnuTop", true, true, false});
        addTimer({"tmrTick", 100, false});
    }
};

enum class Bind { Click, Select, Timer };

struct Binding {
    Bind kind;
    const char* name;
    bool accepted;
};

class Binds : public testing::TestWithParam<Binding> {};

} // namespace

// A misspelt name would bind a handler that never runs; it is refused where the window is made.
TEST_P(Binds, OnlyToANameTheWindowHasOfThatKind)
{
    std::ostringstream out;
    ScriptPlatform platform(out);
    Application app(platform, PathMap("/nonexistent"));
    Bindable w(app);
    const auto& b = GetParam();
    auto bind = [&] {
        switch (b.kind) {
        case Bind::Click: w.onClick(b.name, [] {}); break;
        case Bind::Select: w.onSelect(b.name, [] {}); break;
        case Bind::Timer: w.onTimer(b.name, [] {}); break;
        }
    };
    if (b.accepted) {
        EXPECT_NO_THROW(bind());
        return;
    }
    try {
        bind();
        ADD_FAILURE() << "bound to " << b.name;
    } catch (const NoSuchName& e) {
        EXPECT_NE(std::string(e.what()).find(std::string("frmBindable has no ")), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(b.name), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Names, Binds,
                         testing::Values(Binding{Bind::Click, "cmdGo", true}, Binding{Bind::Click, "mnuSave", true},
                                         Binding{Bind::Click, "mnuTop", true}, Binding{Bind::Click, "cmdGoo", false},
                                         Binding{Bind::Click, "mnusave", false}, Binding{Bind::Click, "", false},
                                         Binding{Bind::Click, "tmrTick", false},
                                         Binding{Bind::Select, "cboList", true}, Binding{Bind::Select, "txtBox", false},
                                         Binding{Bind::Select, "cboLsit", false},
                                         Binding{Bind::Timer, "tmrTick", true}, Binding{Bind::Timer, "cmdGo", false}));

// Every window of the program binds its handlers as it is made: the whole program puts itself
// together without a refused name.
TEST(Binds, EveryWindowOfTheProgramBindsOnlyNamesItHas)
{
    std::ostringstream out;
    ScriptPlatform platform(out);
    std::unique_ptr<Application> app;
    EXPECT_NO_THROW(app = makeProgram(platform, PathMap("/nonexistent")));
    ASSERT_TRUE(app);
    for (const char* name : {"frmIstoriki", "frmMulti", "frmSplash", "frmHelp", "frmAbout"})
        EXPECT_NE(app->findForm(name), nullptr) << name;
}
