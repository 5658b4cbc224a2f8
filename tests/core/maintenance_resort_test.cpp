/*
 * Exercises the re-sort of the catalogue file, and the file copy, on real files in a temporary
 * directory. The sorting tests build raw entries, write them to one path, call resortRecordFile
 * and read the file back, so the checks rest on the bytes on disk. A table covers particular
 * orders, and a large pseudo-random file is compared with a plain reference sort written here. The
 * remaining tests cover trailing bytes, missing files, a write that fails midway and a copy whose
 * source and destination are the same file.
 */
#include "framework/codepage.h"
#include "framework/errors.h"
#include "framework/safe_copy.h"
#include "catalogue/resort.h"
#include "storage/catalog_record.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace melodrion;
namespace fs = std::filesystem;

namespace {

// An entry whose Cover field carries a tag, so every entry can be followed through the sort.
std::string entryBytes(const std::string& identity, const std::string& composer, const std::string& tag)
{
    CatalogRecord r;
    r.store(Field::Identity, codepage::fromUtf8(identity));
    r.store(Field::Composer, codepage::fromUtf8(composer));
    r.store(Field::Cover, tag);
    // Built by length, not as a C string, so a zero byte in the entry can't cut it short.
    return std::string(r.bytes(), RecordLength);
}

class Resort : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("melodrion-resort-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        // For a parameterised test the name holds a slash, as in
        // KeepsEveryEntryAndOrdersThem/GreekAfterLatin, so more than one directory level may have
        // to be created.
        fs::create_directories(m_dir);
        m_path = m_dir / "Melodrion.dat";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before a test goes on to sort it.
    void write(const std::string& bytes) { std::ofstream(m_path, std::ios::binary) << bytes; }
    std::string read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The Cover tags of the file's entries, in file order.
    std::vector<std::string> tags() const
    {
        const std::string all = read();
        std::vector<std::string> out;
        // Only whole entries are visited; a shorter remainder at the end is ignored.
        for (std::size_t at = 0; at + RecordLength <= all.size(); at += RecordLength) {
            CatalogRecord r;
            std::copy_n(all.data() + at, RecordLength, r.bytes());
            out.push_back(r.shown(Field::Cover));
        }
        return out;
    }

    fs::path m_dir, m_path;
};

struct Order {
    // Becomes the last part of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    SortBy by;
    std::vector<std::array<const char*, 3>> entries; // identity, composer, tag
    std::vector<std::string> expected;               // tags in the new order
};

// Resort already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ResortOrder : public Resort, public testing::WithParamInterface<Order> {};

TEST_P(ResortOrder, KeepsEveryEntryAndOrdersThem)
{
    const Order& o = GetParam();
    std::string bytes;
    for (const auto& e : o.entries)
        bytes += entryBytes(e[0], e[1], e[2]);
    write(bytes);
    resortRecordFile(m_path, o.by);
    EXPECT_EQ(tags(), o.expected);
    // Same entries, byte for byte, only moved.
    std::string after = read();
    // A fatal check, because the loop below cuts both strings at the same offsets and substr
    // throws when an offset lies past the end.
    ASSERT_EQ(after.size(), bytes.size());
    std::vector<std::string> a, b;
    for (std::size_t at = 0; at < bytes.size(); at += RecordLength) {
        a.push_back(bytes.substr(at, RecordLength));
        b.push_back(after.substr(at, RecordLength));
    }
    // Sorting both sides removes the order but keeps repeats, so an entry lost, doubled or altered
    // shows up even when the tags look right.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

// In EqualKeysKeepTheirOrder, Albinoni comes first and the three Bach entries follow as 1, 3, 4,
// their order in the file, although their identities CD 9, CD 5 and CD 2 would sort the other way
// round.
INSTANTIATE_TEST_SUITE_P(
    Orders, ResortOrder,
    testing::Values(
        Order{"ComposerAlphabetical", SortBy::Composer,
              {{"CD 3", "Mozart", "1"}, {"CD 1", "Bach", "2"}, {"CD 2", "Haydn", "3"}},
              {"2", "3", "1"}},
        Order{"IdentityAlphabetical", SortBy::Identity,
              {{"No0003", "Bach", "1"}, {"No0001 b", "Mozart", "2"}, {"No0001 a", "Haydn", "3"}, {"No0002", "", "4"}},
              {"3", "2", "4", "1"}},
        Order{"EqualKeysKeepTheirOrder", SortBy::Composer,
              {{"CD 9", "Bach", "1"}, {"CD 1", "Albinoni", "2"}, {"CD 5", "Bach", "3"}, {"CD 2", "Bach", "4"}},
              {"2", "1", "3", "4"}},
        Order{"CaseAndAccentsAsAPersonExpects", SortBy::Composer,
              {{"", "dvořák", "1"}, {"", "Bach", "2"}, {"", "Dukas", "3"}, {"", "Debussy", "4"}},
              {"2", "4", "3", "1"}},
        Order{"GreekAfterLatin", SortBy::Composer,
              {{"", "Θεοδωράκης", "1"}, {"", "Xenakis", "2"}, {"", "Αλέξανδρος", "3"}},
              {"2", "3", "1"}},
        Order{"LeadingBlanksAside", SortBy::Identity,
              {{"No0002", "", "1"}, {"   No0001", "", "2"}}, {"2", "1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The order every sort must give: whole sort keys compared, equal keys in file order.
std::string sortedAsByWholeKeys(const std::string& bytes, SortBy by)
{
    const FieldLayout f = kFieldLayout[static_cast<std::size_t>(by == SortBy::Composer ? Field::Composer : Field::Identity)];
    const std::size_t n = bytes.size() / RecordLength;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i)
        keys.push_back(codepage::sortKey(trimBlanks(std::string_view(bytes).substr(i * RecordLength + f.offset, f.width))));
    // Positions are sorted instead of the entries themselves, and the stable sort leaves equal
    // keys in rising position, which is file order.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::string out;
    for (std::size_t i : order)
        out += bytes.substr(i * RecordLength, RecordLength);
    return out;
}

// Texts that share long beginnings, differ only in case or accents, end just before or after
// sixteen characters, or carry blanks around them, in many entries each.
class ResortLikeWholeKeys : public Resort, public testing::WithParamInterface<std::tuple<SortBy, bool>> {};

TEST_P(ResortLikeWholeKeys, OrdersAsTheWholeKeysDo)
{
    const auto [by, zeroByte] = GetParam();
    // "Bach, Johann Seb" is exactly sixteen characters long and has neighbours of fifteen and
    // seventeen, so keys part on both sides of that length.
    const std::vector<std::string> texts = {
        "Bach, Johann Sebastian", "Bach, Johann Christian", "BACH, JOHANN SEBASTIAN", "bach, johann sebastian",
        "Bach", "BACH", "bach", "Bach ", "  Bach", "Bach, Johann", "Bach, Johann Seb", "Bach, Johann Seba",
        "Bach, Johann Se", "Θεοδωράκης", "ΘΕΟΔΩΡΑΚΗΣ", "θεοδωρακης", "Dvořák", "Dvorak", "DVORAK", "",
        "CD Philips 1000123", "CD Philips 1000124", "CD Philips 100012", "cd philips 1000123", "~~~", "No",
        "Αλέξανδρος Καλλιγάς της Αθήνας", "Αλεξανδρος Καλλιγας της Αθηνας", "Zz", "zZ"};
    // The fixed seed gives the same file in every run, so a failure can be repeated. With 3000
    // draws from 30 texts, a text occurs about a hundred times.
    std::mt19937 random(7);
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
        const std::string& t = texts[random() % texts.size()];
        CatalogRecord r;
        r.store(Field::Identity, codepage::fromUtf8(t));
        r.store(Field::Composer, codepage::fromUtf8(texts[random() % texts.size()]));
        // The running number makes entries with equal texts distinct; without it, two of them
        // changing places would go unnoticed.
        r.store(Field::Cover, std::to_string(i));
        bytes.append(r.bytes(), RecordLength);
    }
    // Offset 4 lies in the first entry's identity. The other two lie in the eighteenth entry,
    // which starts at 455 * 17 = 7735: byte 3 of its identity and byte 3 of its composer, a field
    // that begins at 45.
    if (zeroByte) // a broken entry: its texts hold a zero byte
        for (std::size_t at : {4u, 455u * 17 + 3u, 455u * 17 + 48u})
            bytes[at] = '\0';
    write(bytes);
    resortRecordFile(m_path, by);
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print both files, 1,365,000 bytes
    // each.
    EXPECT_TRUE(read() == sortedAsByWholeKeys(bytes, by));
}

INSTANTIATE_TEST_SUITE_P(Keys, ResortLikeWholeKeys,
                         testing::Combine(testing::Values(SortBy::Composer, SortBy::Identity), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == SortBy::Composer ? "Composer" : "Identity") +
                                    (std::get<1>(info.param) ? "WithAZeroByte" : "");
                         });

TEST_F(Resort, BytesPastTheLastWholeEntryStayAtTheEnd)
{
    const std::string bytes = entryBytes("B", "", "1") + entryBytes("A", "", "2") + "tail";
    write(bytes);
    resortRecordFile(m_path, SortBy::Identity);
    EXPECT_EQ(read(), entryBytes("A", "", "2") + entryBytes("B", "", "1") + "tail");
}

TEST_F(Resort, AMissingFileIsNotCreated)
{
    EXPECT_THROW(resortRecordFile(m_path, SortBy::Composer), Failure);
    EXPECT_FALSE(fs::exists(m_path));
}

// A write that fails half-way (the file-size limit stands for a full disk) leaves the old file
// whole and nothing beside it.
TEST_F(Resort, AFailedRewriteLeavesTheOldFileWhole)
{
    // Forty entries make 18,200 bytes, well past the 4096 allowed below, so the rewrite can't fit.
    std::string bytes;
    for (int i = 40; i > 0; --i)
        bytes += entryBytes("No" + std::to_string(i), "", std::to_string(i));
    write(bytes);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write return an error instead.
    auto old = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise the soft limit
    // again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool diskFull = false;
    try {
        resortRecordFile(m_path, SortBy::Identity);
    } catch (const Failure& f) {
        diskFull = f.condition() == Condition::DiskFull;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old);
    EXPECT_TRUE(diskFull);
    EXPECT_EQ(read(), bytes);
    // The catalogue must be the only name left in the directory; a leftover working copy would
    // make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(Resort, ACopyOntoItselfLeavesTheFileIntact)
{
    write("content");
    // The extra "." spells the same file differently, so comparing the two paths as text would not
    // show that they are one file.
    copyFileSafely(m_path, m_dir / "." / "Melodrion.dat");
    EXPECT_EQ(read(), "content");
}

TEST_F(Resort, ACopyFromAMissingFileFailsAsNotFoundAndLeavesTheDestination)
{
    write("old");
    try {
        copyFileSafely(m_dir / "none.txt", m_path);
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.condition(), Condition::FileNotFound);
    }
    EXPECT_EQ(read(), "old");
}

} // namespace
