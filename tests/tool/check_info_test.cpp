/*
 * Runs the command-line tool on small record files built byte by byte and compares its exit
 * status, standard output and standard error with exact expected text. Most tests write a file,
 * call tool() and then look at the result and often at the file again, since a report or a refused
 * command must leave the catalogue as it was. Entries are 455 bytes long, and the expected
 * offsets, lengths and counts follow from that. Across the tests, status 0 means success, 1 a
 * finding or a failure, and 2 a fault in the arguments.
 */
#include "tool_fixture.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace melodrion;
using namespace melodrion::testing;

namespace {

// Identities run "No0001 a", "No0002 a" and so on, so no two entries are equal. The zeros are
// fixed text, so the number keeps four digits only up to n = 9.
std::string entries(int n)
{
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += entryOf({"No000" + std::to_string(i) + " a", "Bach"});
    return s;
}

// Gives the time with its nanoseconds, so that a rewrite within the same second can still be
// noticed.
struct timespec modified(const std::filesystem::path& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mtim;
}

} // namespace

// The odd lengths of a record file: what info counts, and what check says of them.
TEST_F(ToolTest, CheckAndInfoOnOddLengths)
{
    // One file content with what both commands should make of it: entries and partial belong to
    // info, status and report to check. A null partial means the length is an exact multiple.
    struct Case {
        std::string bytes;
        std::int64_t entries;
        nlohmann::json partial;
        int status;
        std::string report;
    };
    const std::string three = entries(3);
    // The cases sit on both sides of half an entry, 227.5 bytes: a tail of 227 is not counted as
    // an entry, one of 228 is. Three entries are 1365 bytes, so the same tails after them give
    // 1592 and 1593, with 3 and 4 entries.
    const Case cases[] = {
        {"", 0, nullptr, 0, "Melodrion.dat: sound, 0 entries\n"},
        {std::string(227, ' '), 0, {{"bytes", 227}, {"counted", false}}, 1,
         "Melodrion.dat: the length 227 is no multiple of 455\n"
         "Melodrion.dat: 227 bytes after entry 0 are too few to count as an entry\n"},
        {std::string(228, ' '), 1, {{"bytes", 228}, {"counted", true}}, 1,
         "Melodrion.dat: the length 228 is no multiple of 455\n"
         "Melodrion.dat: the last entry, 1, is partial: 228 of 455 bytes\n"},
        {three, 3, nullptr, 0, "Melodrion.dat: sound, 3 entries\n"},
        {three + std::string(227, ' '), 3, {{"bytes", 227}, {"counted", false}}, 1,
         "Melodrion.dat: the length 1592 is no multiple of 455\n"
         "Melodrion.dat: 227 bytes after entry 3 are too few to count as an entry\n"},
        {three + three.substr(0, 228), 4, {{"bytes", 228}, {"counted", true}}, 1,
         "Melodrion.dat: the length 1593 is no multiple of 455\n"
         "Melodrion.dat: the last entry, 4, is partial: 228 of 455 bytes\n"},
    };
    for (const auto& c : cases) {
        // Adds the file's length to any failure message, which tells the cases of the loop apart.
        SCOPED_TRACE(c.bytes.size());
        writeFile("Melodrion.dat", c.bytes);
        auto r = tool("info --json");
        // Must stop the test here, since parsing the output of a failed run would throw. Info
        // succeeds on every one of these lengths; it is check that returns 1 for the odd ones.
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["bytes"], c.bytes.size());
        EXPECT_EQ(j["entries"], c.entries);
        EXPECT_EQ(j["partial_last_entry"], c.partial);
        r = tool("check");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.report);
        // Findings are check's result and go to standard output, so standard error stays empty
        // even at status 1.
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(ToolTest, CheckNamesEveryOddByteAndChangesNothing)
{
    std::string bytes = entries(3);
    // Offsets count from 0 but the report counts from 1: byte 502 is 455 for the first entry, 45
    // for the start of composer, and 2 more, hence character 3.
    bytes[455 + 45 + 2] = '\0';           // entry 2, composer, character 3
    bytes[2 * 455 + 90] = '\xAA';         // entry 3, title, character 1: undefined in the code page
    // This is byte 1364, the very last of the file, so the scan has to reach the end. Cover starts
    // at 340 within an entry, and 340 + 114 = 454.
    bytes[2 * 455 + 454] = '\xFF';        // entry 3, cover, character 115
    writeFile("Melodrion.dat", bytes);
    // Taken after the file is written and before check runs, so that only check could account for
    // a difference.
    const auto before = modified(path("Melodrion.dat"));
    auto r = tool("check");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Melodrion.dat: entry 2, composer, character 3: a zero byte\n"
                     "Melodrion.dat: entry 3, title, character 1: byte 0xAA, undefined in the code page\n"
                     "Melodrion.dat: entry 3, cover, character 115: byte 0xFF, undefined in the code page\n"
                     "Melodrion.dat: 1 zero bytes inside fields\n"
                     "Melodrion.dat: 2 bytes undefined in the code page\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == bytes);
    // Equal bytes alone would not reveal a file rewritten with the same content; an unchanged
    // modification time does.
    const auto after = modified(path("Melodrion.dat"));
    EXPECT_EQ(before.tv_sec, after.tv_sec);
    EXPECT_EQ(before.tv_nsec, after.tv_nsec);

    // Only the first twenty of a kind are listed; the rest are counted.
    writeFile("Melodrion.dat", std::string(455 * 2, '\0'));
    // Two entries of zeros are 2 × 455 = 910 bytes; with 20 listed, 890 remain for the summary
    // line. Only the end of the report is looked for, not the twenty lines before it.
    r = tool("check");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Melodrion.dat: ... 890 more zero bytes\nMelodrion.dat: 910 zero bytes inside fields\n"),
              std::string::npos)
        << r.out;

    // A file that is not there is not created; a folder is no record file.
    std::filesystem::remove(path("Melodrion.dat"));
    r = tool("check");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "melodrion-tool: File not found: Melodrion.dat\n");
    EXPECT_FALSE(exists("Melodrion.dat"));
    // The folder takes the name of the file removed above, so that removal has to come first.
    std::filesystem::create_directory(path("Melodrion.dat"));
    r = tool("info");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "melodrion-tool: Melodrion.dat is not a file\n");
}

// Deleted and new entries, and media by the rule of the desktop's Media Counting: the first seven
// characters of the identity, trailing blanks included.
TEST_F(ToolTest, InfoCountsEntriesOfEachKindAndMedia)
{
    CatalogRecord deleted, fresh;
    deleted.makeDeleted();
    fresh.makeNew();
    // The raw records are added with an explicit length, as they are blocks of bytes and not
    // terminated strings. The first two entries share the seven characters "No0001 " and the last
    // two "No0003C", so each pair is one medium although the identities differ.
    std::string bytes = entryOf({"No0001 a", "Bach"}) + entryOf({"No0001 b", "Bach"}) + entryOf({"No0002 a"}) +
                        std::string(deleted.bytes(), RecordLength) + entryOf({"No0002 b"}) +
                        std::string(fresh.bytes(), RecordLength) + entryOf({"No", "not empty"}) +
                        entryOf({"No0003CD"}) + entryOf({"No0003CE"});
    // Offset 300 of the ninth entry lies far beyond the identity, which ends where composer begins
    // at 45, so this byte changes the undefined count but not the media count.
    bytes[8 * 455 + 300] = '\x81';
    writeFile("cat.dat", bytes);
    auto r = tool("info cat.dat");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "file: cat.dat\n"
                     "bytes: 4095\n"
                     "entries: 9\n"
                     "partial last entry: none\n"
                     "deleted entries: 1\n"
                     "new empty entries: 1\n"
                     "media: 6\n"
                     "undefined bytes: 1\n"
                     "zero bytes: 0\n");
    // With a filter, a medium counts by its first entry's identity.
    r = tool("info --json --media-identity CE cat.dat");
    // The medium "No0003C" begins with the entry No0003CD, so a filter for CE finds nothing even
    // though its second entry matches, while CD finds one.
    EXPECT_EQ(nlohmann::json::parse(r.out)["media"], 0);
    r = tool("info --json --media-identity CD cat.dat");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["media"], 1);
    EXPECT_EQ(j["deleted_entries"], 1);
    EXPECT_EQ(j["new_empty_entries"], 1);
    EXPECT_EQ(j["undefined_bytes"], 1);
}

TEST_F(ToolTest, SortIsTheReSortJobsWork)
{
    // "Bach" and "bach" differ only in case and must sort as equal, so b stays ahead of c as in
    // the file, and Vivaldi goes last.
    const std::string a = entryOf({"CD 2", "Vivaldi"}), b = entryOf({"CD 1", "Bach"}), c = entryOf({"CD 3", "bach"});
    writeFile("Melodrion.dat", a + b + c);
    auto r = tool("sort --by composer");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Melodrion.dat: sorted by composer\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == b + c + a); // equal keys keep their order
    // Starts from the result of the sort before, b c a, and must reach CD 1, CD 2, CD 3, which is
    // b a c.
    r = tool("sort --by identity");
    EXPECT_TRUE(readFile("Melodrion.dat") == b + a + c);
    r = tool("sort --by identity none.dat");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "melodrion-tool: File not found: none.dat\n");
    EXPECT_FALSE(exists("none.dat"));
}

// Usage faults are one line on standard error and status 2; help and version are status 0.
TEST_F(ToolTest, UsageHelpAndVersion)
{
    // Each pair holds the arguments and the whole expected message. The $'\\xE9' is shell quoting
    // for one byte that is not valid UTF-8 by itself. The last case spells the record file as
    // ./Melodrion.dat, so comparing the names as plain text would not catch it.
    const std::pair<std::string, std::string> faults[] = {
        {"", "melodrion-tool: A subcommand is required (see melodrion-tool --help)\n"},
        {"frobnicate", "melodrion-tool: unknown command frobnicate (info, export, import, check, sort or stats; see "
                       "melodrion-tool --help)\n"},
        {"--frobnicate", "melodrion-tool: unknown option --frobnicate (see melodrion-tool --help)\n"},
        {"check --frobnicate", "melodrion-tool: unknown option --frobnicate (see melodrion-tool --help)\n"},
        {"export --format xml",
         "melodrion-tool: --format: xml not in {csv,tsv,json,jsonl,html} (see melodrion-tool --help)\n"},
        {"export --format html", "melodrion-tool: --format html writes a folder: give it with -o FOLDER\n"},
        {"export --format html -o site --bom",
         "melodrion-tool: --bom: a site's pages are UTF-8 and say so; they need no byte-order mark\n"},
        {"export --covers Covers -o out.csv", "melodrion-tool: --covers goes with --format html\n"},
        {"import", "melodrion-tool: IN is required (see melodrion-tool --help)\n"},
        {"export --format json --bom", "melodrion-tool: --bom: JSON has no byte-order mark (JSON readers refuse one)\n"},
        {"export --format jsonl --bom -o out.jsonl",
         "melodrion-tool: --bom: JSON has no byte-order mark (JSON readers refuse one)\n"},
        {"stats", "melodrion-tool: --by is required (see melodrion-tool --help)\n"},
        {"stats --by title", "melodrion-tool: --by: title not in {composer,label,medium} (see melodrion-tool --help)\n"},
        {"sort", "melodrion-tool: --by is required (see melodrion-tool --help)\n"},
        {"sort --by title", "melodrion-tool: --by: title not in {composer,identity} (see melodrion-tool --help)\n"},
        {"export --identity $'\\xE9'", "melodrion-tool: --identity: the text is not UTF-8\n"},
        {"export -o ./Melodrion.dat", "melodrion-tool: -o ./Melodrion.dat is the record file itself; the export would "
                                      "replace the catalogue\n"},
    };
    // A sound record file is in place, so a fault cannot be mistaken for a missing file, and the
    // comparison after the loop shows that no refused command altered it.
    writeFile("Melodrion.dat", entries(1));
    for (const auto& [args, err] : faults) {
        auto r = tool(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err, err) << args;
    }
    EXPECT_TRUE(readFile("Melodrion.dat") == entries(1));
    for (const char* args : {"--help", "export --help", "import --help", "info --help", "check --help", "sort --help",
                             "stats --help"}) {
        auto r = tool(args);
        EXPECT_EQ(r.status, 0) << args;
        // Only the usage line is looked for, so the wording of the options can change without
        // breaking this test.
        EXPECT_NE(r.out.find("Usage: melodrion-tool"), std::string::npos) << args;
    }
    auto r = tool("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("melodrion-tool (Melodrion) ") + MELODRION_VERSION + "\n");
    // No progress line where standard error is no terminal.
    r = tool("export -o out.csv");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// What a command tells on standard output is its result: when it cannot be written (here a full
// device), the command fails and says so, as the export does.
TEST_F(ToolTest, AReportThatCannotBeWrittenIsAFailure)
{
    writeFile("Melodrion.dat", entries(3));
    for (const char* command : {"info", "check", "sort --by composer"}) {
        // /dev/full opens normally and fails on writing. Short output may sit in a buffer until it
        // is flushed, so the command has to notice an error that can come as late as its end. The
        // cd lets the commands find Melodrion.dat by its default name.
        const std::string script = "cd '" + path("").string() + "' && '" MELODRION_TOOL_EXE "' " + command +
                                   " >/dev/full 2>'" + path("err.txt").string() + "'";
        const int raw = std::system(script.c_str());
        // WIFEXITED comes first because an exit status means something only if the process ended
        // by itself and not by a signal.
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << command;
        // The shell empties err.txt at the start of each run, so the text read here belongs to
        // this command alone.
        EXPECT_EQ(readFile("err.txt"), "melodrion-tool: cannot write to standard output\n") << command;
    }
}
