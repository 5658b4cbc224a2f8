/*
 * Drives the multi window on a scripted platform and checks its page of rows through the cells,
 * the row counter, the caption and the text transcript. A test lists entries one after another,
 * each taking the next row, then exports them or tries to go past the eighth. The fixture owns the
 * directory, the output stream, the platform and the application, and these depend on one another,
 * so they are built and released in a set order.
 */
#include "multi/frm_multi.h"

#include "framework/application.h"
#include "framework/errors.h"
#include "platform/script/script_platform.h"
#include "storage/record_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace melodrion;
namespace fs = std::filesystem;

namespace {

// The multi window on the scripted platform, in a working directory of its own holding a
// catalogue of `entries` entries ("CD n", "Composer n", ...).
class MultiPageBuffer : public ::testing::Test {
protected:
    // The catalogue file is written before the application exists, and the working directory is
    // changed before the window and its Catalogue are made. The twelve entries are what the
    // captions count as "of  12".
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("multi_page_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "drive_c");
        m_old = fs::current_path();
        fs::current_path(m_dir);
        {
            // The inner block ends the life of this RecordFile before the window's own catalogue
            // comes into being.
            RecordFile f(m_dir / RecordFileName);
            for (int n = 1; n <= 12; ++n) {
                CatalogRecord r;
                const std::string k = std::to_string(n);
                r.store(Field::Identity, "CD " + k);
                r.store(Field::Composer, "Composer " + k);
                r.store(Field::Title, "Title " + k);
                r.store(Field::Orchestra, "Orchestra " + k);
                r.store(Field::Soloists, "Soloists " + k);
                r.store(Field::Cover, "Cover " + k);
                f.write(n, r);
            }
        }
        m_platform = std::make_unique<ScriptPlatform>(m_out);
        m_app = std::make_unique<Application>(*m_platform, PathMap(m_dir / "drive_c"));
        // The window is handed over to the application, and m_window only points at it. The cast
        // to a reference throws if add returns some other type of window.
        m_window = &dynamic_cast<FrmMulti&>(m_app->add(std::make_unique<FrmMulti>(*m_app, std::make_shared<Catalogue>())));
        m_app->show(*m_window);
    }
    // The application refers to the platform, so it goes first. The old working directory is
    // restored before its replacement is deleted.
    void TearDown() override
    {
        m_app.reset();
        m_platform.reset();
        fs::current_path(m_old);
        fs::remove_all(m_dir);
    }

    void list(int n)
    {
        m_window->cursor().CurrentNo = n;
        m_window->ShowCR();
    }
    fs::path longFile() const { return m_dir / "drive_c/Program Files/Melodrion400/MySearch.doc"; }
    // Output may still be held back in the platform; without the flush the text could lack the
    // latest lines.
    std::string transcript() const
    {
        m_platform->flush();
        return m_out.str();
    }

    fs::path m_dir, m_old;
    std::ostringstream m_out;
    std::unique_ptr<ScriptPlatform> m_platform;
    std::unique_ptr<Application> m_app;
    FrmMulti* m_window = nullptr;
};

// Precondition: w is at least the length of the text, since the subtraction is unsigned and would
// wrap round.
std::string padded(const std::string& text, size_t w) { return text + std::string(w - text.size(), ' '); }

// Counts matches that don't overlap. The text sought must not be empty, or the position would
// never move on.
size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size())
        ++n;
    return n;
}

} // namespace

// Cells keep the blanks that fill their fields, so cell(1, 2) is 45 + 2 + 60 = 107 characters
// wide, while a row not yet listed reads as empty.
TEST_F(MultiPageBuffer, ARowHoldsTheFieldsAtTheirFullWidth)
{
    list(12);
    ASSERT_EQ(m_window->page().PageRow, 1);
    EXPECT_EQ(m_window->cell(1, 1), padded("CD 12", 45) + std::string(35, ' ') + "Opus No = 12");
    EXPECT_EQ(m_window->cell(1, 1).find("Opus No ="), 80u); // 40 blanks of the field, 35 more
    EXPECT_EQ(m_window->cell(1, 2), padded("Composer 12", 45) + "  " + padded("Title 12", 60));
    EXPECT_EQ(m_window->cell(1, 3), padded("Orchestra 12", 75));
    EXPECT_EQ(m_window->cell(1, 4), padded("Soloists 12", 115));
    EXPECT_EQ(m_window->cell(1, 5), padded("Cover 12", 115));
    EXPECT_EQ(m_window->cell(1, 6), padded("Composer 12", 45));
    EXPECT_EQ(m_window->cell(1, 7), padded("Title 12", 60));
    EXPECT_EQ(m_window->cell(2, 1), "");
    EXPECT_EQ(m_window->caption(), "Melodrion 5.0x64 - My Music Collection - Opus No:  12  of  12");
}

TEST_F(MultiPageBuffer, ANinthRowIsRefusedAfterItsTextLinesAreDrawn)
{
    for (int n = 1; n <= 8; ++n)
        list(n);
    m_platform->line("-"); // writes out the lines held back
    // The transcript runs from the start of the test, so the ninth row's drawing is found as a
    // difference between two counts.
    const size_t drawnBefore = count(transcript(), "draw frmMulti");
    m_window->cursor().CurrentNo = 9;
    try {
        m_window->ShowCR();
        FAIL() << "a ninth row was accepted";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), 9);
    }
    m_platform->line("-"); // writes out the lines held back
    EXPECT_EQ(count(transcript(), "draw frmMulti") - drawnBefore, 4u); // no rule
    EXPECT_EQ(m_window->caption(), "Melodrion 5.0x64 - My Music Collection - Opus No:  8  of  12");
    // The refused entry has not overwritten the last row, and the caption still names entry 8.
    EXPECT_EQ(m_window->cell(8, 1).substr(0, 4), "CD 8");
    EXPECT_THROW(m_window->cell(0, 1), Failure);
}

TEST_F(MultiPageBuffer, ExportLeavesThePageAndItsRowCounterAtNine)
{
    list(3);
    list(4);
    m_window->Export();
    // The counter ends at 9 although two rows were listed, and the rows can still be read.
    EXPECT_EQ(m_window->page().PageRow, 9);
    EXPECT_EQ(m_window->cell(2, 1).substr(0, 4), "CD 4");
}

TEST_F(MultiPageBuffer, SaveShownAfterTheFileWasDeletedOnlyRecreatesItThenAppends)
{
    // Both items are switched on first, so finding them off at the end shows that the export did
    // it.
    m_window->setMenuEnabled("mnuExport", true);
    m_window->setMenuEnabled("mnuPrint", true);
    list(5);
    list(6);
    fs::remove(longFile());
    m_window->click("mnuExport");
    ASSERT_TRUE(fs::exists(longFile()));
    EXPECT_EQ(fs::file_size(longFile()), 0u);
    EXPECT_EQ(m_window->page().PageRow, 2);
    // The search covers all output so far, so no export message has been given for the click that
    // only made the empty file.
    EXPECT_EQ(transcript().find("status frmMulti 2 \"Search"), std::string::npos);

    m_window->click("mnuExport");
    // Read in binary so that the CR LF pairs are counted as they stand in the file.
    std::ifstream in(longFile(), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(count(bytes, "\r\n"), 8u);
    EXPECT_EQ(bytes.find("Composer 5"), 0u);
    EXPECT_EQ(m_window->page().PageRow, 0);
    EXPECT_EQ(m_window->cell(1, 1), "");
    EXPECT_NE(transcript().find("status frmMulti 2 \"Search Results up to Opus Number < 6 > were recorded"),
              std::string::npos);
    EXPECT_FALSE(m_window->menu("mnuPrint").enabled);
    EXPECT_FALSE(m_window->menu("mnuExport").enabled);
}
