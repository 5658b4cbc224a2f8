#include "catalogue/cursor.h"
#include "framework/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace melodrion;
namespace fs = std::filesystem;

namespace {

class CatalogueTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("melodrion-cat-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = m_dir / "Melodrion.dat";
        CatalogRecord r;
        std::ofstream out(m_path, std::ios::binary);
        for (const char* composer : {"Bach", "Brahms", "Bruckner"}) {
            r.makeNew();
            r.store(Field::Composer, composer);
            out.write(r.bytes(), RecordLength);
        }
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir, m_path;
};

} // namespace

// The record file is the cursor's that opened it: the other window's cursor neither reads through it
// nor closes it, as each window, holding its own handle, never could.
TEST_F(CatalogueTest, ACursorReadsAndClosesOnlyTheFileItOpened)
{
    Catalogue catalogue;
    Cursor record(catalogue), multi(catalogue);
    EXPECT_THROW(record.read(), Failure);
    multi.start(m_path);
    EXPECT_EQ(multi.RecordCount, 3);
    EXPECT_EQ(multi.CurrentNo, 1);
    EXPECT_TRUE(multi.holdsFile());
    EXPECT_FALSE(record.holdsFile());
    EXPECT_THROW(record.read(), Failure);
    record.closeFile();
    EXPECT_TRUE(multi.holdsFile());
    multi.moveTo(2);
    multi.read();
    EXPECT_EQ(trimBlanks(multi.RecordBuffer.field(Field::Composer)), "Brahms");
    // The next window to open it takes it over.
    record.start(m_path);
    EXPECT_TRUE(record.holdsFile());
    EXPECT_FALSE(multi.holdsFile());
    EXPECT_THROW(multi.read(), Failure);
}

// A new entry is counted only once it is on disk; the cursor then stands at it.
TEST_F(CatalogueTest, ANewEntryIsCountedOnceWrittenAndTheCursorStandsAtIt)
{
    Catalogue catalogue;
    Cursor c(catalogue);
    c.start(m_path);
    c.moveTo(3);
    EXPECT_TRUE(c.atLast());
    c.appendNew();
    EXPECT_EQ(c.RecordCount, 4);
    EXPECT_EQ(c.CurrentNo, 4);
    EXPECT_EQ(fs::file_size(m_path), 4 * RecordLength);
    c.moveTo(1);
    EXPECT_TRUE(c.atFirst());
    c.deleteCurrent();
    Cursor again(catalogue);
    again.start(m_path);
    again.read();
    EXPECT_EQ(std::string(again.RecordBuffer.bytes(), RecordLength), std::string(c.RecordBuffer.bytes(), RecordLength));
}
