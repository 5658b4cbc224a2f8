// Scenarios as a new user writes them from the scripting guide alone: the places where the
// program once disagreed with what the guide promises.
#include "harness.h"

using namespace melodrion::testing;

namespace {

class Acceptance : public ScenarioTest {};

TEST_F(Acceptance, ACommentIsIgnoredWhateverItHolds)
{
    const char* comments[] = {"# the title \"OPUS TITLE", "   # indented, with a \" quote", "#\"", "\t#"};
    for (const char* comment : comments) {
        auto r = run(std::string(comment) + "\nset txtOno \"Bach\"\nkey Alt+X\n");
        EXPECT_EQ(r.status, 0) << comment << "\n" << r.transcript;
        EXPECT_TRUE(r.starting("error ").empty()) << comment;
        EXPECT_EQ(r.lines.back(), "end") << comment;
    }
}

TEST_F(Acceptance, AClockThatDoesNotExistIsAnError)
{
    const std::pair<const char*, bool> clocks[] = {
        {"2026-02-28 23:59", true},  {"2028-02-29 00:00", true},   {"2026-13-01 10:00", false},
        {"2026-04-31 10:00", false}, {"2027-02-29 10:00", false},  {"2026-01-01 24:00", false},
        {"2026-01-01 10:60", false}, {"2026-1-01 10:00", false},   {"2026-01-01 10:00x", false},
        {"2026-01-01", false},
    };
    for (auto [clock, exists] : clocks) {
        auto r = run(std::string("clock \"") + clock + "\"\nstate\n");
        EXPECT_EQ(r.status, exists ? 0 : 3) << clock << "\n" << r.transcript;
        EXPECT_EQ(r.has(std::string("error \"line 1: bad clock ") + clock + "\""), !exists) << r.transcript;
    }
}

TEST_F(Acceptance, AddToAListWhoseLastLineHasNoLineEndKeepsBothNames)
{
    // Table of the last bytes a list file may end in, and what Add leaves behind.
    const std::pair<const char*, const char*> files[] = {
        {"DG\r\nEMI", "DG\r\nEMI\r\nDecca\r\n"},
        {"DG\r\nEMI\r\n", "DG\r\nEMI\r\nDecca\r\n"},
        {"DG\nEMI\n", "DG\nEMI\nDecca\r\n"},
        {"DG\r\nEMI\r", "DG\r\nEMI\rDecca\r\n"},
    };
    for (auto [before, after] : files) {
        writeFile("Labels.txt", before);
        auto r = run("set Combo9 \"Decca\"\nclick Command9\n");
        ASSERT_EQ(r.status, 0) << r.transcript;
        EXPECT_EQ(readFile("Labels.txt"), after);
        r = run("state\n");
        EXPECT_TRUE(r.has("control frmIstoriki.Combo9 text=\"LABELS\" visible=1 enabled=1 items=3")) << before;
    }
}

} // namespace
