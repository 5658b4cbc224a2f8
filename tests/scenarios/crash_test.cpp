// Every command that writes, killed at every step of the write layer in turn (each write, sync,
// rename, link, unlink, cut, creation of a file or a folder and record write: the layer's fault seam stops the program there as
// SIGKILL would), then started again: after that start every set of files is wholly old or wholly
// new, the two result files hold the same whole pages, the record file only whole entries, and
// nothing is left beside them (no prepared file, no old version, no record).
#include "writing_commands.h"

#include <string>
#include <vector>

using namespace melodrion::testing;

namespace {

class Crashes : public WritingCommandTest {};

TEST_P(Crashes, EveryStepKilledLeavesEachSetWhole)
{
    arrange();
    const std::vector<std::string> steps = wholeRun("");
    ASSERT_FALSE(HasFailure());
    RecordProperty("steps", static_cast<int>(steps.size()));

    for (std::size_t at = 1; at <= steps.size(); ++at) {
        restorePristine();
        const std::string step = "killed before step " + steps[at - 1];
        ASSERT_TRUE(runCommand("MELODRION_WRITE_FAULT=kill:" + std::to_string(at))) << step;
        ASSERT_EQ(run("").status, 0) << step; // the next start
        expectWhole(step);
        if (HasFailure())
            break;
    }
    cleanUp();
}

std::vector<WritingCommand> killed()
{
    std::vector<WritingCommand> all = writingCommands();
    all.push_back(firstStart());
    return all;
}

INSTANTIATE_TEST_SUITE_P(Commands, Crashes, ::testing::ValuesIn(killed()), WritingCommandName());

} // namespace
