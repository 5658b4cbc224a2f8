/*
 * Runs the program on a scripted platform in a scratch folder and, for three SortState values,
 * unloads the record window and loads the splash, which brings the window back. It then checks the
 * notice, a caption and a variable on the same window object.
 */
#include "platform/script/script_platform.h"
#include "program.h"
#include "record_window/frm_istoriki.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

using namespace melodrion;
namespace fs = std::filesystem;

// The notice under the fields follows the window's SortState each time the window loads.
TEST(RecordWindow, TheResortNoticeFollowsSortStateOnEveryLoad)
{
    // The process id keeps test runs going on at once out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("melodrion-notice-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "drive_c");
    for (const auto& f : fs::directory_iterator(MELODRION_FIXTURES "/lists"))
        fs::copy_file(f.path(), dir / f.path().filename());
    fs::path cwd = fs::current_path();
    fs::current_path(dir);

    std::ostringstream out;
    ScriptPlatform platform(out);
    auto app = makeProgram(platform, PathMap(dir / "drive_c"));
    auto& w = app->get<FrmIstoriki>("frmIstoriki");
    const std::pair<int, const char*> states[] = {
        {0, "In this Session your Music Collection has not been Re-Sorted Yet"},
        {2, "In this Session your Collection was last Re-Sorted by Composer"},
        {1, "In this Session your Collection was last Re-Sorted by Identity"},
    };
    for (auto [state, notice] : states) {
        // Set before the unload, so the coming load must read it: 2 gives the Composer notice.
        w.cursor().SortState = state;
        w.ViewExpanded = 1;
        // Differs from the designed caption, so the check below fails if the load leaves it alone.
        w.setControlCaption("Command5", "SHR&INK");
        app->deliver([&] {
            app->unload(w);
            app->load(app->form("frmSplash"));
        });
        platform.wait(1.0, *app);
        EXPECT_TRUE(w.isLoaded()) << out.str();
        EXPECT_EQ(w.control("Label18").caption, notice) << state;
        // The controls start from the window's design; its variables keep their values.
        EXPECT_EQ(w.control("Command5").caption, "EX&PAND");
        EXPECT_EQ(w.ViewExpanded, 1);
    }
    // Step out before the folder is deleted, or later tests would start in a missing directory.
    fs::current_path(cwd);
    fs::remove_all(dir);
}
