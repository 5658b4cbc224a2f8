/*
 * Checks the catalogue's storage from both sides: the fixed-width entry with its padded fields,
 * and the file that holds such entries at 455 bytes apiece. Entries are written through RecordFile
 * and the raw bytes inspected, or raw bytes are laid down first and read through it. That pins
 * down the offsets, the rounding of odd file sizes and the behaviour past the end. Other tests
 * cover refused entry numbers, a removed file, a file without write permission and the trimming of
 * blanks.
 */
#include "framework/errors.h"
#include "framework/file_set.h"
#include "storage/record_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace melodrion;
namespace fs = std::filesystem;

namespace {

class RecordFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("melodrion-rf-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = m_dir / "Melodrion.dat";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // Writes the bytes without RecordFile, so a test can have a file whose size is no multiple of
    // an entry.
    void makeFileOf(size_t bytes, char fill = 'x')
    {
        std::ofstream(m_path, std::ios::binary) << std::string(bytes, fill);
    }
    fs::path m_dir, m_path;
};

} // namespace

TEST(RecordCount, RoundsToTheNearestEntryAndIsAtLeastOne)
{
    // The turning points lie half an entry past a whole one: 1.5 * 455 = 682.5, so 682 bytes give
    // 1 and 683 give 2; 3.5 * 455 = 1592.5 parts 1592 from 1593.
    const std::pair<std::uint64_t, std::int32_t> cases[] = {
        {0, 1}, {227, 1}, {228, 1}, {455, 1}, {682, 1}, {683, 2}, {1365, 3}, {1592, 3}, {1593, 4},
    };
    for (auto [bytes, count] : cases)
        EXPECT_EQ(RecordFile::countFor(bytes), count) << bytes << " bytes";
    // 227 bytes are less than half an entry and round to 0; with false the count is not raised to
    // 1.
    EXPECT_EQ(RecordFile::countFor(227, false), 0);
}

TEST(CatalogRecord, LeftJustifiedStoreAndTrimmedShow)
{
    CatalogRecord r;
    r.store(Field::Composer, std::string(50, 'a'));
    EXPECT_EQ(r.field(Field::Composer), std::string(45, 'a'));
    // Storing keeps the leading blanks and fills up to 45 characters, 6 + 39; only the shown text
    // drops the blanks at both ends.
    r.store(Field::Composer, "  Bach");
    EXPECT_EQ(r.field(Field::Composer), "  Bach" + std::string(39, ' '));
    EXPECT_EQ(r.shown(Field::Composer), "Bach");
    r.store(Field::Soloists, "A\r\nB ");
    EXPECT_EQ(r.shown(Field::Soloists), "A\r\nB");
    r.makeDeleted();
    EXPECT_EQ(r.shown(Field::Identity), "~~~");
    EXPECT_EQ(r.field(Field::Cover), std::string(115, ' '));
}

// The blanks at the end are passed over in steps of sixteen: texts that end on either side of
// such a step, blanks of every count, zero bytes past the file's end and blanks in between.
TEST(CatalogRecord, ShownTextOfEveryLengthAndPadding)
{
    for (std::size_t text = 0; text <= 40; ++text)
        for (std::size_t pad : {0u, 1u, 15u, 16u, 17u, 33u, 75u}) {
            std::string word;
            for (std::size_t i = 0; i < text; ++i)
                word += i % 5 == 2 ? ' ' : static_cast<char>('a' + i % 26);
            // The word may itself end in a blank, as at length 3, so the expected text has to be
            // trimmed too.
            const std::string expected(trimBlanks(word));
            EXPECT_EQ(shownText(word + std::string(pad, ' ')), expected) << text << "+" << pad;
            EXPECT_EQ(shownText("  " + word + std::string(pad, ' ') + std::string(3, '\0')), expected) << text;
            // With a letter at the very end the padding becomes part of the text and must stay.
            EXPECT_EQ(shownText(word + std::string(pad, ' ') + "x"), trimBlanks(word + std::string(pad, ' ') + "x"));
        }
    EXPECT_EQ(shownText(std::string(115, ' ')), "");
    EXPECT_EQ(shownText(std::string(45, '\0')), "");
    EXPECT_EQ(shownText(std::string("\0a", 2) + std::string(20, ' ')), std::string("\0a", 2)); // a zero byte before the text stays
}

TEST_F(RecordFileTest, MissingFileIsCreatedEmptyAndGrowsOnFirstWrite)
{
    RecordFile f(m_path);
    EXPECT_TRUE(fs::exists(m_path));
    EXPECT_EQ(f.length(), 0u);
    // An empty file still counts as one entry, and reading that entry gives blank fields without a
    // failure.
    EXPECT_EQ(f.count(), 1);
    CatalogRecord r;
    f.read(1, r);
    for (size_t i = 0; i < FieldCount; ++i)
        EXPECT_EQ(r.shown(static_cast<Field>(i)), "");
    r.store(Field::Identity, "CD 1");
    f.write(1, r);
    // The size is taken while f is still open, so the write must have reached the file by then.
    EXPECT_EQ(fs::file_size(m_path), 455u);
}

TEST_F(RecordFileTest, FieldsLieAtTheirOffsets)
{
    RecordFile f(m_path);
    CatalogRecord r;
    const char* texts[] = {"ID", "COMP", "TITLE", "ORCH", "SOLO", "COVER"};
    for (size_t i = 0; i < FieldCount; ++i)
        r.store(static_cast<Field>(i), texts[i]);
    f.write(2, r);
    std::ifstream in(m_path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 910u);
    EXPECT_EQ(bytes.substr(0, 455), std::string(455, '\0')); // the gap before entry 2
    const size_t offsets[] = {0, 45, 90, 150, 225, 340};
    for (size_t i = 0; i < FieldCount; ++i)
        EXPECT_EQ(bytes.substr(455 + offsets[i], std::strlen(texts[i])), texts[i]);
    // The last byte of Soloists, 225 + 115 - 1 = 339, is a blank: stored fields are filled with
    // blanks, unlike the zero bytes of the gap.
    EXPECT_EQ(bytes[455 + 339], ' ');
}

TEST_F(RecordFileTest, ReadingPastTheEndGivesEmptyFieldsAndAPartialEntryReadsZeros)
{
    // One whole entry and 228 bytes of a second, just over half, so the count rounds up to 2.
    makeFileOf(455 + 228, 'q');
    RecordFile f(m_path);
    EXPECT_EQ(f.count(), 2);
    CatalogRecord r;
    f.read(2, r);
    EXPECT_EQ(r.shown(Field::Composer), std::string(45, 'q'));
    EXPECT_EQ(r.shown(Field::Soloists), std::string(3, 'q')); // 225..227 present, the rest zero bytes
    EXPECT_EQ(r.shown(Field::Cover), "");
    // The record still holds the letters of the last read, so an empty field here also shows that
    // they were replaced.
    f.read(f.count() + 5, r);
    EXPECT_EQ(r.shown(Field::Identity), "");
    // Writing the partial entry completes it, which brings the file to 2 * 455 bytes.
    f.write(2, CatalogRecord());
    EXPECT_EQ(f.length(), 910u);
}

TEST_F(RecordFileTest, EntryNumbersBelowOneFailWithCondition63)
{
    RecordFile f(m_path);
    CatalogRecord r;
    for (int n : {0, -3}) {
        try {
            f.read(n, r);
            FAIL() << "read " << n;
        } catch (const Failure& e) {
            EXPECT_EQ(e.number(), 63);
        }
        try {
            f.write(n, r);
            FAIL() << "write " << n;
        } catch (const Failure& e) {
            EXPECT_EQ(e.number(), 63);
        }
    }
}

TEST_F(RecordFileTest, WritingAfterTheFileWasRemovedFails)
{
    RecordFile f(m_path);
    // On POSIX systems an open file can be written after its name is gone, and the entry would
    // then vanish without an error, so write has to report the removal.
    fs::remove(m_path);
    try {
        f.write(1, CatalogRecord());
        FAIL() << "write succeeded on a removed file";
    } catch (const Failure& e) {
        EXPECT_NE(std::string(e.what()).find("removed"), std::string::npos);
    }
}

// Root opens read-only files for writing, so as root the opening is tried by a child that has
// become nobody first; the file is readable by all, so only the missing write permission refuses it.
TEST_F(RecordFileTest, AReadOnlyFileCannotBeOpened)
{
    makeFileOf(455);
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The child can report only through its exit status, so each outcome has a code of its own.
    enum Outcome { Refused = 0, Opened = 1, OtherFailure = 2, NotUnprivileged = 3 };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        // Groups go before the user, because a process that has given up root may no longer change
        // them. The child leaves by _exit on each path, so it never runs TearDown, which would
        // delete the directory under the parent.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(NotUnprivileged);
        try {
            RecordFile f{m_path};
            ::_exit(Opened);
        } catch (const WriteFailure& e) {
            ::_exit(e.error() == EACCES ? Refused : OtherFailure);
        } catch (...) {
            ::_exit(OtherFailure);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    // Where the change of user is refused, the test is skipped, since root would be able to open
    // the file.
    if (WEXITSTATUS(status) == NotUnprivileged)
        GTEST_SKIP() << "root cannot become nobody here (setresuid refused), so no one to refuse the file to";
    EXPECT_EQ(WEXITSTATUS(status), Refused) << (WEXITSTATUS(status) == Opened ? "opened for writing" : "not EACCES");
    EXPECT_EQ(fs::file_size(m_path), 455u);
}

TEST(TrimBlanks, CutsOnlyTheBlanksAtBothEndsWhateverTheirNumber)
{
    // Runs of blanks of every length around eight, the width passed at once, and texts that only
    // look blank (a tab, a zero byte) or hold blanks inside.
    for (std::size_t before : {0u, 1u, 7u, 8u, 9u, 16u, 17u})
        for (std::size_t after : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 40u})
            for (const std::string& inner : {std::string("a"), std::string("Bach  J.S."), std::string("\t"),
                                            std::string(1, '\0'), std::string("x        y")}) {
                const std::string text = std::string(before, ' ') + inner + std::string(after, ' ');
                ASSERT_EQ(trimBlanks(text), inner) << before << " " << after << " [" << text << "]";
            }
    // With nothing but blanks there is no text to stop at from either end, and the result must be
    // empty, also for no characters at all.
    for (std::size_t n : {0u, 1u, 8u, 9u, 64u})
        EXPECT_EQ(trimBlanks(std::string(n, ' ')), "") << n;
}
