#include "platform/script/script_platform.h"
#include "program.h"
#include "record_window/frm_istoriki.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace melodrion;
namespace fs = std::filesystem;

namespace {

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// The page under way survives the record window being unloaded and loaded again (as after a
// re-sort or the return from the multi window): the next entry goes on the same page.
TEST(ToPrintPage, SurvivesAReloadOfTheRecordWindow)
{
    const fs::path dir = fs::temp_directory_path() / ("melodrion-tp-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "drive_c");
    for (const char* list : {"Composers.txt", "Conductors.txt", "Title.txt", "Orchestras.txt", "AKSoloists.txt",
                             "LZSoloists.txt", "Vocal.txt", "Labels.txt"})
        std::ofstream(dir / list) << "Item\r\n";
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    {
        std::ostringstream out;
        ScriptPlatform platform(out);
        auto app = makeProgram(platform, PathMap(dir / "drive_c"));
        startProgram(*app);
        auto& w = app->get<FrmIstoriki>("frmIstoriki");
        for (int i = 0; i < 3; ++i)
            w.click("cmdPrint");
        app->unload(w);
        app->show(w);
        w.click("cmdPrint");
        app->platform().printer().endDoc();
        const std::string t = out.str();
        EXPECT_EQ(count(t, "Printed on"), 1u) << t;
        EXPECT_EQ(count(t, "Opus # =  1 "), 4u) << t;
        EXPECT_EQ(count(t, "print-page"), 0u) << t;
    }
    fs::current_path(before);
    fs::remove_all(dir);
}
