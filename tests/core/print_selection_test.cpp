#include "framework/errors.h"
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

// Prepares a working directory with its lists and enters it; leaves and removes it at the end.
class WorkingDirectory {
public:
    WorkingDirectory()
        : m_dir(fs::temp_directory_path() / ("melodrion-tp-" + std::to_string(::getpid()))), m_before(fs::current_path())
    {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "drive_c");
        for (const char* list : {"Composers.txt", "Conductors.txt", "Title.txt", "Orchestras.txt", "AKSoloists.txt",
                                 "LZSoloists.txt", "Vocal.txt", "Labels.txt"})
            std::ofstream(m_dir / list) << "Item\r\n";
        fs::current_path(m_dir);
    }
    ~WorkingDirectory()
    {
        fs::current_path(m_before);
        fs::remove_all(m_dir);
    }
    const fs::path& path() const { return m_dir; }

private:
    fs::path m_dir, m_before;
};

// A printer whose first document cannot be begun, as a blocked Printouts folder stops a PDF.
class FirstDocumentFails : public Printer {
public:
    std::vector<std::string> lines;
    void setFont(const std::string&, double) override {}
    void setForeColor(Rgb) override {}
    void setCurrentY(int) override {}
    int currentY() const override { return 0; }
    void setColorMode(bool) override {}
    void newPage() override {}
    void endDoc() override {}

protected:
    void emitLine(const std::string& line) override
    {
        if (!m_failed) {
            m_failed = true;
            throw Failure(Condition::General, "The printer could not be opened");
        }
        lines.push_back(line);
    }

private:
    bool m_failed = false;
};

class PlatformWithPrinter : public ScriptPlatform {
public:
    using ScriptPlatform::ScriptPlatform;
    Printer& printer() override { return m_printer; }
    FirstDocumentFails m_printer;
};

} // namespace

// TO PRINT whose document could not be begun: the next TO PRINT starts a page of its own, with
// its heading.
TEST(ToPrintPage, AfterAFailedStartTheNextEntryBeginsAPage)
{
    WorkingDirectory dir;
    std::ostringstream out;
    PlatformWithPrinter platform(out);
    auto app = makeProgram(platform, PathMap(dir.path() / "drive_c"));
    startProgram(*app);
    auto& w = app->get<FrmIstoriki>("frmIstoriki");
    w.click("cmdPrint");
    EXPECT_TRUE(platform.m_printer.lines.empty());
    w.click("cmdPrint");
    platform.flush();
    ASSERT_GE(platform.m_printer.lines.size(), 4u) << out.str();
    EXPECT_NE(platform.m_printer.lines[3].find("Printed on"), std::string::npos) << platform.m_printer.lines[3];
    EXPECT_EQ(w.cursor().chosenOnPage(), 1);
}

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
        platform.flush();
        const std::string t = out.str();
        EXPECT_EQ(count(t, "Printed on"), 1u) << t;
        EXPECT_EQ(count(t, "Opus # =  1 "), 4u) << t;
        EXPECT_EQ(count(t, "print-page"), 0u) << t;
    }
    fs::current_path(before);
    fs::remove_all(dir);
}
