#include "exchange/catalogue_writer.h"
#include "exchange/import.h"
#include "framework/errors.h"
#include "storage/record_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace melodrion;
using namespace melodrion::exchange;
namespace fs = std::filesystem;

namespace {

class CatalogueWriterTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("melodrion-cw-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = m_dir / "Melodrion.dat";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string contents() const
    {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::size_t filesInDir() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }
    fs::path m_dir, m_path;
};

CatalogRecord entry(const char* identity)
{
    CatalogRecord r;
    r.store(Field::Identity, identity);
    return r;
}

} // namespace

// An entry the desktop program saves while an import runs would be lost by the rename: the
// import gives way instead, and the file keeps the desktop's entry.
TEST_F(CatalogueWriterTest, AFileChangedMeanwhileIsNotReplaced)
{
    {
        RecordFile f(m_path);
        f.write(1, entry("CD 1"));
    }
    CatalogueWriter w(m_path, false, false);
    w.add(entry("CD 2"));
    {
        RecordFile desktop(m_path);
        desktop.write(1, entry("CD 1 saved in the desktop"));
    }
    EXPECT_THROW(w.finish(), ImportError);
    EXPECT_EQ(contents().substr(0, 25), "CD 1 saved in the desktop");
    EXPECT_EQ(contents().size(), RecordLength);
}

TEST_F(CatalogueWriterTest, AFileCreatedMeanwhileIsNotReplaced)
{
    CatalogueWriter w(m_path, true, false);
    w.add(entry("CD 2"));
    { RecordFile created(m_path); }
    EXPECT_THROW(w.finish(), ImportError);
    EXPECT_EQ(contents(), "");
}

TEST_F(CatalogueWriterTest, NothingIsLeftBesideAfterAFailureOrADryRun)
{
    {
        CatalogueWriter w(m_path, false, true);
        w.add(entry("CD 2"));
        EXPECT_FALSE(w.finish());
        EXPECT_EQ(w.entriesAfter(), 1);
    }
    EXPECT_FALSE(fs::exists(m_path));
    {
        CatalogueWriter w(m_path, false, false);
        w.add(entry("CD 2")); // abandoned without finish(), as when a later row is faulty
    }
    EXPECT_FALSE(fs::exists(m_path));
    EXPECT_EQ(filesInDir(), 0u);
}

// After an import the desktop's handle still holds the old file; its next save is refused with a
// message instead of going into a file nobody sees again.
TEST_F(CatalogueWriterTest, TheDesktopsHandleRefusesToSaveAfterAnImport)
{
    RecordFile desktop(m_path);
    desktop.write(1, entry("CD 1"));
    CatalogueWriter w(m_path, false, false);
    w.add(entry("CD 2"));
    EXPECT_TRUE(w.finish());
    try {
        desktop.write(1, entry("CD 1 edited"));
        ADD_FAILURE() << "the save went into the replaced file";
    } catch (const Failure& f) {
        EXPECT_EQ(std::string(f.what()), "Opus Number 1 could not be saved: the record file Melodrion.dat was removed");
    }
    EXPECT_EQ(contents().size(), 2 * RecordLength);
    EXPECT_EQ(contents().substr(455, 4), "CD 2");
}
