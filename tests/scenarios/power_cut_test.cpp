// Every command that writes, with a power cut at every step of the write layer in turn: the
// layer's seam keeps a model of what the disk holds (each file as of its last sync, each folder's
// names as of the folder's last sync) and at the step puts every file back to it, with the writes
// since dropped, or torn at a 512-byte boundary. Then the program starts again: every set of files
// is wholly old or wholly new, the two result files hold the same whole pages, the record file only
// whole entries, nothing is left beside them; and a cut just after the command ended (all it told
// done) finds the new set whole: a save told is on the disk.
#include "writing_commands.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace melodrion::testing;
namespace fs = std::filesystem;

namespace {

class Cuts : public WritingCommandTest {
protected:
    // Where the seam keeps the model of what the disk holds, beside the working directory.
    std::string keep() const { return "MELODRION_POWER_CUT_KEEP='" + m_dir.string() + "-keep'"; }
};

TEST_P(Cuts, EveryStepCutLeavesEachSetWholeAndEveryToldSave)
{
    const WritingCommand& c = GetParam();
    arrange();
    const std::vector<std::string> steps = wholeRun(keep());
    ASSERT_FALSE(HasFailure());

    for (const char* kind : {"", ":torn"}) {
        for (std::size_t at = 1; at <= steps.size(); ++at) {
            restorePristine();
            const std::string step = std::string("cut") + kind + " before step " + steps[at - 1];
            ASSERT_TRUE(runCommand(keep() + " MELODRION_WRITE_FAULT=cut:" + std::to_string(at) + kind)) << step;
            ASSERT_EQ(run("").status, 0) << step;
            expectWhole(step);
            if (HasFailure())
                break;
        }
    }
    // Cut just after the command ended: all it told is on the disk.
    restorePristine();
    ASSERT_TRUE(runCommand(keep() + " MELODRION_WRITE_FAULT=cut:" + std::to_string(steps.size() + 1)));
    ASSERT_EQ(run("").status, 0);
    for (std::size_t i = 0; i < c.sets.size(); ++i)
        EXPECT_EQ(snapshot(c.sets[i]), m_after[i]) << "a cut after the command ended";
    EXPECT_EQ(leftOvers(), std::vector<std::string>{});
    cleanUp();
}

INSTANTIATE_TEST_SUITE_P(Commands, Cuts, ::testing::ValuesIn(writingCommands()), WritingCommandName());

} // namespace
