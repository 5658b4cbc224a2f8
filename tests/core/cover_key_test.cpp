/*
 * Checks how a cover key is cut from a record's identity field, which file paths it leads to, and
 * which keys are refused as leaving the covers folder. The key cases pass through a real record
 * first, so the functions see the field padded as it is stored.
 */
#include "catalogue/cover_key.h"

#include "storage/catalog_record.h"

#include <gtest/gtest.h>

using namespace melodrion;

namespace {

// The stored field: the identity left-justified in its 45 characters.
std::string stored(const std::string& identity)
{
    CatalogRecord r;
    r.store(Field::Identity, identity);
    return std::string(r.field(Field::Identity));
}

struct KeyCase {
    const char* identity;
    const char* key;
    const char* captionKey;
};

class CoverKeyOf : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CoverKeyOf, TakesSevenCharactersDroppingOnlyASeventhBlank)
{
    const auto& c = GetParam();
    EXPECT_EQ(coverKey(stored(c.identity)), c.key);
    EXPECT_EQ(coverCaptionKey(stored(c.identity)), c.captionKey);
}

// Both keys start from the first seven characters; only the caption key keeps a blank in seventh
// place. "LP 123 x" gives "LP 123 ", cut to "LP 123" for the file. Just one blank goes, so "CD 12"
// keeps its sixth, and leading blanks stay.
INSTANTIATE_TEST_SUITE_P(Table, CoverKeyOf, ::testing::Values(
    KeyCase{"CD 1234 Deutsche", "CD 1234", "CD 1234"},
    KeyCase{"LP 123 x", "LP 123", "LP 123 "},
    KeyCase{"CD 12", "CD 12 ", "CD 12  "},
    KeyCase{"SACD2041", "SACD204", "SACD204"},
    KeyCase{"  CD 1", "  CD 1", "  CD 1 "},
    KeyCase{"", "      ", "       "}));

TEST(CoverKey, ZeroBytesPastTheFileEndCountAsBlanks)
{
    const std::string zeros(45, '\0');
    EXPECT_EQ(coverKey(zeros), "      ");
    EXPECT_EQ(coverCaptionKey(zeros), "       ");
}

TEST(CoverKey, FilesLieInTheCoversFolder)
{
    EXPECT_EQ(frontCoverPath("CD 1234"), "C:\\Program Files\\Melodrion400\\Covers\\CD 1234.jpg");
    EXPECT_EQ(backCoverPath("CD 1234"), "C:\\Program Files\\Melodrion400\\Covers\\CD 1234B.jpg");
}

struct FolderCase {
    const char* key;
    bool inside;
};

class CoverKeyFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(CoverKeyFolder, KeepsTheKeyInsideTheCoversFolder)
{
    EXPECT_EQ(coverKeyInsideFolder(GetParam().key), GetParam().inside) << GetParam().key;
}

// A single dot passes, but either kind of slash is refused even without dots, and two dots
// together even without a slash.
INSTANTIATE_TEST_SUITE_P(Table, CoverKeyFolder, ::testing::Values(
    FolderCase{"CD 1234", true},
    FolderCase{"CD 1.5", true},
    FolderCase{"..\\..\\x", false},
    FolderCase{"../x", false},
    FolderCase{"CD/1234", false},
    FolderCase{"CD\\123", false},
    FolderCase{"CD..12", false}));

} // namespace
