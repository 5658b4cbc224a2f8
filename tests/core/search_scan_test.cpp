#include "framework/errors.h"
#include "catalogue/media_counter.h"
#include "printing/print_range.h"
#include "search/find_family.h"
#include "catalogue/matches_ahead.h"
#include "storage/record_file.h"
#include "storage/record_scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

using namespace melodrion;
namespace fs = std::filesystem;

namespace {

class ScannerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = fs::temp_directory_path() / ("melodrion-scan-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove(m_path);
    }
    void TearDown() override { fs::remove(m_path); }

    // Entries whose every byte tells the entry and the position in it; then `extra` bytes more.
    void write(int entries, int extra = 0)
    {
        std::ofstream out(m_path, std::ios::binary);
        for (int n = 1; n <= entries; ++n)
            out << expected(n);
        out << expected(entries + 1).substr(0, static_cast<size_t>(extra));
    }
    static std::string expected(int n)
    {
        std::string e(RecordLength, ' ');
        for (size_t i = 0; i < RecordLength; ++i)
            e[i] = static_cast<char>('!' + (n * 7 + static_cast<int>(i)) % 90);
        return e;
    }
    fs::path m_path;
};

} // namespace

TEST_F(ScannerTest, GivesEveryEntryInOrderAcrossBlocksAndZerosPastTheEnd)
{
    const int count = 3 * RecordScanner::EntriesPerBlock + 17;
    write(count, 100);
    RecordFile file(m_path);
    RecordScanner scan(file);
    for (int n = 1; n <= count; ++n)
        ASSERT_EQ(std::string(scan.entry(n), RecordLength), expected(n)) << n;
    std::string partial = expected(count + 1).substr(0, 100) + std::string(RecordLength - 100, '\0');
    EXPECT_EQ(std::string(scan.entry(count + 1), RecordLength), partial);
    EXPECT_EQ(std::string(scan.entry(count + 500), RecordLength), std::string(RecordLength, '\0'));
}

TEST_F(ScannerTest, JumpsBackAndForthAndRereadsAfterForget)
{
    write(1000);
    RecordFile file(m_path);
    RecordScanner scan(file);
    for (int n : {700, 3, 144, 145, 999, 1, 288, 289})
        ASSERT_EQ(std::string(scan.entry(n), RecordLength), expected(n)) << n;

    CatalogRecord changed;
    changed.makeDeleted();
    scan.entry(5);
    file.write(5, changed);
    EXPECT_EQ(std::string(scan.entry(5), RecordLength), expected(5)); // the block as it was read
    scan.forget();
    EXPECT_EQ(std::string(scan.entry(5), RecordLength), std::string(changed.bytes(), RecordLength));
}

TEST_F(ScannerTest, AWalkThatSkipsGetsTheSameBytesAsOneThatReadsEverything)
{
    // A walk that skips far reads a few entries at a time; one that skips a little maps blocks.
    // Both must give every entry as it is, up to the partial last entry and the zeros past it.
    const int count = 2 * RecordScanner::EntriesPerBlock + 5;
    write(count, 60);
    const std::string partial = expected(count + 1).substr(0, 60) + std::string(RecordLength - 60, '\0');
    const std::string zeros(RecordLength, '\0');
    RecordFile file(m_path);
    const int near = RecordScanner::NearEntries, piece = RecordScanner::PieceEntries;
    const int block = RecordScanner::EntriesPerBlock;
    const std::vector<std::vector<int>> walks = {
        {2000, 2000 + piece + near, 2000 + 2 * (piece + near)},           // far, each a piece of its own
        {3000, 2999 + piece + near, 2999 + piece + near + block},         // near after a piece, then block after block
        {9000, 8999, 9001, 9000 + piece, 9000 + piece - 1},               // back by one, as a count's check does
        {count - 2, count - 1, count, count + 1, count + 2},              // a piece cut short by the end
        {count - near - piece, count, count + 1, 3, 4, count + 1},        // the partial entry after far jumps
        {count - piece - 1, count - 1, count + 3},                        // a block of the last two, then past the end
    };
    for (const auto& walk : walks) {
        RecordScanner scan(file);
        for (int n : walk) {
            const std::string want = n <= count ? expected(n) : n == count + 1 ? partial : zeros;
            ASSERT_EQ(std::string(scan.entry(n), RecordLength), want) << "entry " << n << " of walk from " << walk[0];
        }
    }

    // An entry read with its few neighbours is a copy as read, until forget().
    RecordScanner scan(file);
    ASSERT_EQ(std::string(scan.entry(9000), RecordLength), expected(9000));
    CatalogRecord changed;
    changed.makeDeleted();
    file.write(9001, changed);
    EXPECT_EQ(std::string(scan.entry(9001), RecordLength), expected(9001));
    scan.forget();
    EXPECT_EQ(std::string(scan.entry(9001), RecordLength), std::string(changed.bytes(), RecordLength));
}

TEST_F(ScannerTest, RefusesEntryNumbersBelowOne)
{
    write(3);
    RecordFile file(m_path);
    RecordScanner scan(file);
    for (int n : {0, -1}) {
        try {
            scan.entry(n);
            FAIL() << n;
        } catch (const Failure& f) {
            EXPECT_EQ(f.condition(), Condition::BadRecordNumber);
        }
    }
}

// The entries looked at ahead, on several threads and a stretch ahead of the scan, are exactly
// those that match: a scan asking in order, one that jumps forward and back, and entries past the
// end of the file (read as zero bytes) all get the answer a plain test of each entry gives.
TEST_F(ScannerTest, MatchesAheadNameExactlyTheEntriesThatMatch)
{
    const int count = 5000;
    {
        std::ofstream out(m_path, std::ios::binary);
        for (int n = 1; n <= count; ++n) {
            CatalogRecord r;
            r.store(Field::Identity, (n % 7 == 0 ? "CD " : "LP ") + std::to_string(n));
            r.store(Field::Composer, n % 13 == 0 ? "Brahms" : (n % 11 == 0 ? "Bach" : "Haydn"));
            out.write(r.bytes(), RecordLength);
        }
        out.write("CD 9", 4); // a partial last entry
    }
    RecordFile file(m_path);
    RecordScanner plain(file);
    const auto layout = [](Field f) { return std::vector<FieldLayout>{kFieldLayout[static_cast<std::size_t>(f)]}; };
    const std::vector<std::vector<Probe>> searches = {
        {Probe{"Brahms", layout(Field::Composer)}},
        {Probe{"CD", layout(Field::Identity)}, Probe{"a", layout(Field::Composer)}},
        {Probe{"Hindemith", layout(Field::Composer)}},
        {Probe{"CD 9", layout(Field::Identity)}},
    };
    const std::int64_t last = count + 3; // the partial entry and two past the end
    for (const auto& probes : searches) {
        const auto matches = [&](std::int64_t n) { return entryMatches(plain.entry(static_cast<std::int32_t>(n)), probes); };
        MatchesAhead inOrder(file, probes, last, 512);
        for (std::int64_t n = 1; n <= last; ++n)
            ASSERT_EQ(inOrder.mayMatch(n), matches(n)) << probes[0].text << " " << n;
        MatchesAhead jumping(file, probes, last, 512);
        for (std::int64_t n : {5, 6, 700, 1300, 1301, 4999, 5001, 2, 513, 512, 3000, 3001, 5003})
            ASSERT_EQ(jumping.mayMatch(n), matches(n)) << probes[0].text << " " << n;
    }
}

// Media growth worked out ahead: each thread's counter starts from the entry before its share, so
// media that run across the shares and the stretches grow the count exactly where a counter
// walking the whole catalogue in order finds them growing.
TEST_F(ScannerTest, MediaGrowthAheadIsTheGrowthOfAWalkInOrder)
{
    const int count = 5000;
    {
        std::ofstream out(m_path, std::ios::binary);
        int medium = 0, left = 0;
        for (int n = 1; n <= count; ++n) {
            if (left == 0) {
                ++medium;
                left = 1 + (medium * 7) % 9; // runs of 1 to 9 entries
            }
            --left;
            CatalogRecord r;
            r.store(Field::Identity, "No" + std::to_string(10000 + medium) + (medium % 3 == 0 ? " DG" : " EMI"));
            out.write(r.bytes(), RecordLength);
        }
    }
    RecordFile file(m_path);
    for (const std::string filter : {"", "DG", "Decca"}) {
        MediaCounter inOrder(filter);
        RecordScanner scanner(file);
        EntriesAhead<MediaGrowth> ahead(file, MediaGrowth(filter), count, 512);
        int grown = 0;
        for (int n = 1; n <= count; ++n) {
            const bool grew = inOrder.add(scanner.entry(n));
            grown += grew;
            ASSERT_EQ(ahead.at(n), grew ? Ahead::Passes : Ahead::Fails) << "'" << filter << "' " << n;
        }
        EXPECT_EQ(grown > 0, filter != "Decca") << filter;
    }
}

TEST(OccursIn, ComparesByteForByteWithinTheWholeField)
{
    struct Case {
        std::string field, text;
        bool found;
    };
    const Case cases[] = {
        {"J.S. Bach    ", "Bach", true},   {"J.S. Bach    ", "bach", false}, {"J.S. Bach    ", "Bach    ", true},
        {"J.S. Bach    ", "Bach     ", false}, // one blank more than the field holds
        {"abcab", "cab", true},            {"abcab", "abcab", true},         {"abcab", "abcabc", false},
        {"aaab", "aab", true},             {"\xCC\xF0\xE1\xF7", "\xF0\xE1", true}, {"", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(occursIn(c.field, c.text), c.found) << "'" << c.text << "' in '" << c.field << "'";
}

// The search starts from the text's rarest byte, wherever it stands in the text: every text cut
// from a field, and near misses of it, found exactly where a plain search finds them.
TEST(OccursIn, FromTheRareByteAsAPlainSearch)
{
    const std::string fields[] = {"DG 400003 recorded live", "000 recorded 1000 Recorded", "aaaaXaaaa", "Xa",
                                  "  J.S. Bach, Cantata BWV 140 ", "\xCC\xE9\xEA\xFC\xF2 Bb"};
    for (const std::string& field : fields)
        for (std::size_t from = 0; from < field.size(); ++from)
            for (std::size_t len = 1; from + len <= field.size(); ++len) {
                std::string text = field.substr(from, len);
                for (std::string probe : {text, text + "X", "X" + text, text.substr(0, len - 1) + "Q"}) {
                    const bool expected = field.find(probe) != std::string::npos;
                    ASSERT_EQ(occursIn(field, probe), expected) << "'" << probe << "' in '" << field << "'";
                    for (std::size_t rare = 0; rare < probe.size(); ++rare)
                        ASSERT_EQ(occursIn(field, probe, rare), expected) << rare << " '" << probe << "'";
                }
            }
    EXPECT_EQ(rareByte("000 recorded"), 6u); // the c: the first small letter that is not frequent
    EXPECT_EQ(rareByte("Hindemith"), 0u);
}

TEST(FindFamily, SevenFindsAndFifteenSeeksEachOnItsOwnMenuItem)
{
    const auto& family = findFamily();
    ASSERT_EQ(family.size(), 22u);
    std::set<std::string> menus;
    for (const auto& m : family) {
        menus.insert(m.menu);
        EXPECT_EQ(m.refusal == nullptr, m.inputs.size() == 1) << m.menu;
    }
    EXPECT_EQ(menus.size(), 22u);
}

TEST(TypedRangeNumbers, ReadAsTheGoToPromptReadsThemAndWriteAsNumbers)
{
    const std::pair<const char*, double> numbers[] = {{"7", 7}, {" 7 ", 7}, {"7.0", 7}, {"7.5", 7.5}, {"+3", 3},
                                                      {"5.", 5}, {".5", 0.5}, {"\t12", 12}, {"99999999999", 99999999999.0}};
    for (auto [text, value] : numbers) {
        auto n = typedNumber(text);
        ASSERT_TRUE(n) << text;
        EXPECT_DOUBLE_EQ(*n, value) << text;
    }
    for (const char* text : {"", " ", "abc", "1e1", "&H10", "1,000", "7 7", "inf", "nan", "-"})
        EXPECT_FALSE(typedNumber(text)) << text;
    EXPECT_EQ(typedNumberText(7.0), " 7");
    EXPECT_EQ(typedNumberText(7.5), " 7.5");
    EXPECT_EQ(typedNumberText(32768), " 32768");
}
