/*
 * Runs the two catalogue sorts from scripts and compares the transcript with what the user should
 * see. A sort asks first, unloads the main window, starts a batch job and, once the job has ended,
 * loads the window again through the splash window. The parameterised tests take one sort at a
 * time through success, refusal and failure. The session tests put both sorts into one run,
 * because the notice on the window carries over from one sort to the next.
 */
#include "harness.h"

#include <string>
#include <vector>

using namespace melodrion::testing;

namespace {

// The transcript keeps a message on one line by writing its breaks as \r\n and doubling its
// backslashes, so the source escapes each of them again: the four backslashes before BackUp are
// two in the transcript.
std::string question(const std::string& title, const std::string& answer)
{
    return "message title=\"" + title +
           "\" icon=question buttons=OKCancel default=1 text=\"1. To Sort properly, you MUST NOT have used double "
           "quotes ('') in ANY textbox.\\r\\n2. Before you begin Sorting, use the 'File\\\\BackUp' "
           "command.\\r\\nShall I start Sorting your Collection now ?\" -> " +
           answer;
}

std::string restart(const std::string& title)
{
    return "message title=\"" + title +
           "\" icon=information buttons=OK default=1 text=\"When the black window goes off, click to restart "
           "Melodrion.\" -> OK";
}

std::string notice(const std::string& text)
{
    return "control frmIstoriki.Label18 text=\"\" visible=1 enabled=1 caption=\"" + text + "\"";
}

// Out of order by both keys, with Mozart before Bach and CD 2 before CD 1, so either sort would
// have to change the file.
const std::vector<Entry> Catalogue = {
    {"CD 2", "Mozart", "Requiem", "", "", ""},
    {"CD 1", "Bach", "Mass in B minor", "", "", ""},
    {"CD 3", "Haydn", "The Creation", "", "", ""},
};

struct Sort {
    const char* name;
    const char* menu;
    const char* title;
    const char* job;
    const char* notice;
};

const Sort Sorts[] = {
    {"ByComposer", "mnuSortComp", "Melodrion 5.0x64 - Sorting by Composer", "ndxcomp.bat",
     "In this Session your Collection was last Re-Sorted by Composer"},
    {"ByIdentity", "mnuSortId", "Melodrion 5.0x64 - Sorting by Identity", "ndxid.bat",
     "In this Session your Collection was last Re-Sorted by Identity"},
};

class Resorting : public ScenarioTest, public ::testing::WithParamInterface<Sort> {};

TEST_P(Resorting, StartsTheJobAndRebuildsTheWindowThroughTheSplash)
{
    const Sort& s = GetParam();
    writeCatalog(Catalogue);
    const std::string before = readFile("Melodrion.dat");
    // The answers are queued ahead of the click that opens the boxes: the first OK takes the
    // question, the second the restart message. The text typed into txtOno is never saved, so the
    // reload has something to lose.
    auto r = run("click cmdNext\nset txtOno \"Typed\"\npress OK\npress OK\nclick " + std::string(s.menu) +
                 "\nwait 1\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    const std::vector<std::string> expected = {
        question(s.title, "OK"),   "unload frmIstoriki", "start \"" + std::string(s.job) + "\"",
        restart(s.title),          "job \"" + std::string(s.job) + "\" -> 0 \"\"",
        "load frmSplash",          "show frmSplash",
        "show frmSplash",          "load frmIstoriki",   caption(1, 3),
        "show frmIstoriki",        "unload frmSplash",
    };
    // The block is found by its first line and then compared as one run of neighbouring lines, so
    // a line that is missing, added or out of order fails the test.
    const int at = r.find(expected[0]);
    ASSERT_GE(at, 0) << r.transcript;
    ASSERT_LE(at + expected.size(), r.lines.size());
    EXPECT_EQ(std::vector<std::string>(r.lines.begin() + at, r.lines.begin() + at + expected.size()), expected)
        << r.transcript;
    EXPECT_TRUE(r.has(notice(s.notice))) << r.transcript;
    // The rebuilt window starts again at entry 1 of 3, whose composer is Mozart because the file
    // is unchanged.
    EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"Mozart\" visible=1 enabled=1")) << r.transcript;
    // The program writes nothing itself; the typing not saved is gone.
    EXPECT_EQ(readFile("Melodrion.dat"), before);
}

TEST_P(Resorting, CancelChangesNothing)
{
    const Sort& s = GetParam();
    writeCatalog(Catalogue);
    auto r = run("set txtOno \"Typed\"\npress Cancel\nclick " + std::string(s.menu) + "\nwait 1\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(question(s.title, "Cancel"))) << r.transcript;
    // Neither a job nor an unloading may follow Cancel: the window that asked stays and still
    // holds the typed text.
    EXPECT_TRUE(r.starting("start ").empty());
    EXPECT_TRUE(r.starting("unload ").empty());
    EXPECT_TRUE(r.has(notice("In this Session your Music Collection has not been Re-Sorted Yet"))) << r.transcript;
    EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"Typed\" visible=1 enabled=1")) << r.transcript;
}

// A job that fails (the sort program's write failed, the disk is full, it was killed) is told with
// its last output lines; the window is rebuilt only after the job's end, and the notice keeps
// saying the catalogue was not re-sorted.
TEST_P(Resorting, AFailedJobIsToldAndTheNoticeStays)
{
    const Sort& s = GetParam();
    writeCatalog(Catalogue);
    const std::string before = readFile("Melodrion.dat");
    // The job line fixes the exit status and the output of the job started next. Its \n breaks are
    // expected as \r\n in the error message, without the one at the very end.
    auto r = run("press OK\npress OK\njob 1 \"sorting...\\nmelodrion-resort: Melodrion.dat: File too large (the file is "
                 "left as it was)\\n\"\nclick " +
                 std::string(s.menu) + "\nwait 1\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    const int at = r.find(restart(s.title));
    ASSERT_GE(at, 0) << r.transcript;
    ASSERT_LT(at + 3, static_cast<int>(r.lines.size()));
    EXPECT_EQ(r.lines[at + 1].rfind("job \"" + std::string(s.job) + "\" -> 1 ", 0), 0u) << r.lines[at + 1];
    EXPECT_EQ(r.lines[at + 2],
              "message title=\"" + std::string(s.title) + "\" icon=error buttons=OK default=1 text=\"The Sorting job " +
                  s.job +
                  " failed (exit status 1). Your Collection was NOT Re-Sorted; it is as it was before.\\r\\nThe "
                  "job's last words:\\r\\nsorting...\\r\\nmelodrion-resort: Melodrion.dat: File too large (the "
                  "file is left as it was)\" -> OK");
    // The window comes back after a failure too, but only once the error message has been
    // answered.
    EXPECT_EQ(r.lines[at + 3], "load frmSplash");
    EXPECT_TRUE(r.has(notice("In this Session your Music Collection has not been Re-Sorted Yet"))) << r.transcript;
    EXPECT_EQ(readFile("Melodrion.dat"), before);
}

INSTANTIATE_TEST_SUITE_P(Commands, Resorting, ::testing::ValuesIn(Sorts),
                         [](const auto& info) { return std::string(info.param.name); });

class ResortSession : public ScenarioTest {};

TEST_F(ResortSession, TheNoticeFollowsTheLastResort)
{
    writeCatalog(Catalogue);
    auto r = run("press OK\npress OK\nclick mnuSortComp\nwait 1\npress OK\npress OK\nclick mnuSortId\nwait 1\n"
                 "state\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(notice("In this Session your Collection was last Re-Sorted by Identity"))) << r.transcript;
    EXPECT_EQ(r.starting("start ").size(), 2u);
}

// A failed re-sort after a good one leaves the notice of the good one.
TEST_F(ResortSession, AFailedResortKeepsTheNoticeOfTheLastGoodOne)
{
    writeCatalog(Catalogue);
    // The job line stands after the first sort and its wait, so status 137 meets the second job
    // only, and the Composer notice has to survive it.
    auto r = run("press OK\npress OK\nclick mnuSortComp\nwait 1\npress OK\npress OK\njob 137\nclick mnuSortId\nwait 1\n"
                 "state\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(notice("In this Session your Collection was last Re-Sorted by Composer"))) << r.transcript;
}

} // namespace
