#include "tool_fixture.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>

using namespace melodrion;
using namespace melodrion::testing;

namespace {

const std::string Header = "opus,identity,composer,title,orchestra,soloists,cover\r\n";

} // namespace

// Another program's export: its own header names, columns of its own, in its own order.
TEST_F(ToolTest, ForeignCsvIsReadThroughAColumnMap)
{
    writeFile("Melodrion.dat", entryOf({"CD 1", "Bach"}));
    writeFile("collection.csv", "Artist,Album,Catalog#,Year,Performers,Notes\n"
                                "\"Beethoven, Ludwig van\",Symphony No. 5,DG 447 400-2,1974,\"Kleiber, Carlos\",remastered\n"
                                "Σκαλκώτας,36 Greek Dances,BIS-CD-1333,2003,,\n");
    auto r = tool("import --columns 'identity=Catalog#,composer=Artist,title=Album,orchestra=Performers' "
                  "collection.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Melodrion.dat: 2 entries from collection.csv, after the 1 it held; now 3 entries\n");
    EXPECT_TRUE(readFile("Melodrion.dat") ==
                entryOf({"CD 1", "Bach"}) +
                    entryOf({"DG 447 400-2", "Beethoven, Ludwig van", "Symphony No. 5", "Kleiber, Carlos"}) +
                    entryOf({"BIS-CD-1333", "Σκαλκώτας", "36 Greek Dances"}));

    // Header names are found regardless of case and of blanks around them.
    writeFile("other.csv", " catalog# ,ARTIST\nX 1,Y\n");
    r = tool("import --replace --columns identity=Catalog#,composer=Artist other.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readFile("Melodrion.dat") == entryOf({"X 1", "Y"}));
}

// One column of the input may feed two fields, from a CSV as from JSON.
TEST_F(ToolTest, OneColumnMayFeedTwoFields)
{
    const struct {
        const char* format;
        const char* input;
    } inputs[] = {
        {"csv", "Artist,Label\nBach,DG 1\n"},
        {"json", "[{\"Artist\": \"Bach\", \"Label\": \"DG 1\"}]"},
    };
    for (const auto& in : inputs) {
        writeFile("Melodrion.dat", "");
        writeFile("in.txt", in.input);
        auto r = tool(std::string("import --format ") + in.format +
                      " --columns identity=Label,cover=Label,composer=Artist in.txt");
        ASSERT_EQ(r.status, 0) << in.format << ": " << r.err;
        EXPECT_TRUE(readFile("Melodrion.dat") == entryOf({"DG 1", "Bach", "", "", "", "DG 1"})) << in.format;
    }
}

// Texts are put into composed form, converted as the desktop converts typed text and cut to their
// fields; every cut and every character the code page has no place for is reported by row and
// column. A combining mark that composes with no letter before it is left out.
TEST_F(ToolTest, CutsAndCharactersWithoutAPlaceAreReported)
{
    const std::string longTitle(70, 't');
    writeFile("in.csv", Header + "1,CD 1,Dvořák,Rusalka,,,\r\n" + "2,CD 2,Bach," + longTitle + ",,,\r\n" +
                            "3,CD 3,\"Pe\xCC\x81rez\",x ✓ q\xCC\x81,,,\r\n");
    auto r = tool("import in.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "in.csv: row 1 (line 2), column composer: 'ř' (U+0159) is not in the code page, stored as 'r'\n"
                     "in.csv: row 1 (line 2), column composer: 'á' (U+00E1) is not in the code page, stored as 'a'\n"
                     "in.csv: row 2 (line 3), column title: 70 characters cut to 60, losing 'tttttttttt'\n"
                     "in.csv: row 3 (line 4), column composer: 'é' (U+00E9) is not in the code page, stored as 'e'\n"
                     "in.csv: row 3 (line 4), column title: '✓' (U+2713) is not in the code page, stored as '?'\n"
                     "in.csv: row 3 (line 4), column title: '\xCC\x81' (U+0301) is not in the code page, left out\n"
                     "Melodrion.dat: 3 entries from in.csv, after the 0 it held; now 3 entries; 1 value cut; "
                     "5 characters not in the code page\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == entryOf({"CD 1", "Dvorak", "Rusalka"}) +
                                                 entryOf({"CD 2", "Bach", std::string(60, 't')}) +
                                                 entryOf({"CD 3", "Perez", "x ? q"}));
}

// A faulty input is refused with its reason, and the catalogue is left exactly as it was, with no
// file of the import's beside it.
TEST_F(ToolTest, ImportFaultsLeaveTheCatalogueAsItWas)
{
    struct Case {
        const char* what;
        std::string input; // written to in.csv or in.json
        std::string args;
        int status;
        std::string err;
    };
    const std::string good = "1,CD 1,Bach,,,,\r\n";
    const Case cases[] = {
        {"bad UTF-8", Header + good + "2,CD 2,Dvo\xF8\xE1k,,,,\r\n", "in.csv", 1,
         "melodrion-tool: in.csv: row 2 (line 3), column composer: not UTF-8 (byte 4 of the value)\n"},
        {"a missing column", "opus,identity,composer,title,orchestra,soloists\r\n1,CD 1,Bach,,,\r\n", "in.csv", 1,
         "melodrion-tool: in.csv: the header row has no column 'cover'\n"},
        {"missing columns", "identity,composer\r\nCD 1,Bach\r\n", "in.csv", 1,
         "melodrion-tool: in.csv: the header row has no columns 'title', 'orchestra', 'soloists', 'cover'\n"},
        {"a mapped column missing", "Artist,Album\nBach,Mass\n", "--columns composer=Artist,identity=Catalog# in.csv", 1,
         "melodrion-tool: in.csv: the header row has no column 'Catalog#'\n"},
        {"an unknown field name", Header + good, "--columns label=Label in.csv", 2,
         "melodrion-tool: --columns: 'label' is not a field (identity, composer, title, orchestra, soloists, cover)\n"},
        {"a column map without a column", Header + good, "--columns composer in.csv", 2,
         "melodrion-tool: --columns: 'composer' is not FIELD=COLUMN\n"},
        {"a row too long", Header + good + "2,CD 2,Bach,,,,,extra\r\n", "in.csv", 1,
         "melodrion-tool: in.csv: row 2 (line 3) has 8 values; the header row has 7 columns\n"},
        {"a row too short", Header + good + "2,CD 2,Bach\r\n", "in.csv", 1,
         "melodrion-tool: in.csv: row 2 (line 3) has 3 values; the header row has 7 columns\n"},
        {"a quote left open", Header + good + "2,\"CD 2,Bach,,,,\r\n", "in.csv", 1,
         "melodrion-tool: in.csv: row 2, line 3: a quoted value is not closed\n"},
        {"text after a closing quote", Header + good + "2,\"CD\" 2,Bach,,,,\r\n", "in.csv", 1,
         "melodrion-tool: in.csv: row 2, line 3: text after the closing quote of a value\n"},
        {"JSON with bad UTF-8",
         "[{\"identity\":\"a\",\"composer\":\"\",\"title\":\"\",\"orchestra\":\"\",\"soloists\":\"\",\"cover\":\"\"},\n"
         "{\"identity\":\"Dvo\xF8\"}]",
         "in.json", 1, "melodrion-tool: in.json: row 2 (line 2): parse error at line 2, column 17: syntax error while parsing value - "
                       "invalid string: ill-formed UTF-8 byte; last read: '\"Dvo\\xf8'\n"},
        {"JSON without a key", "[{\"identity\":\"a\",\"composer\":\"\",\"title\":\"\",\"orchestra\":\"\",\"soloists\":\"\"}]",
         "in.json", 1, "melodrion-tool: in.json: row 1 (line 1): no key 'cover'\n"},
        {"JSON that is no array", "{\"identity\":\"a\"}", "in.json", 1,
         "melodrion-tool: in.json: an object where an array of objects was awaited\n"},
        {"JSON with a nested value", "[{\"identity\":[\"a\"]}]", "in.json", 1,
         "melodrion-tool: in.json: row 1 (line 1): an array inside a row\n"},
        {"an unknown format", Header, "in.txt", 2,
         "melodrion-tool: give --format csv, tsv, json or jsonl: the name in.txt does not tell\n"},
        {"a missing input", "", "missing.csv", 1, "melodrion-tool: cannot read missing.csv: No such file or directory\n"},
        {"the record file itself", "", "--format csv Melodrion.dat", 2,
         "melodrion-tool: Melodrion.dat is the record file itself, not rows to import\n"},
    };
    const std::string before = entryOf({"CD 0", "Old"}) + entryOf({"CD 00", "Older"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("Melodrion.dat", before);
        std::filesystem::remove(path("in.csv"));
        std::filesystem::remove(path("in.json"));
        const bool json = c.args.find(".json") != std::string::npos;
        if (c.args.find("missing.csv") == std::string::npos && c.args.find("Melodrion.dat") == std::string::npos)
            writeFile(json ? "in.json" : c.args.find("in.txt") != std::string::npos ? "in.txt" : "in.csv", c.input);
        const auto namesBefore = names();
        auto r = tool("import " + c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(readFile("Melodrion.dat") == before);
        EXPECT_EQ(names(), namesBefore);
        std::filesystem::remove(path("in.txt"));
    }
}

TEST_F(ToolTest, ReplaceAndDryRun)
{
    const std::string before = entryOf({"CD 0", "Old"});
    writeFile("Melodrion.dat", before);
    writeFile("in.csv", Header + "1,CD 1,Dvořák,,,,\r\n");
    auto r = tool("import --dry-run in.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "in.csv: row 1 (line 2), column composer: 'ř' (U+0159) is not in the code page, stored as 'r'\n"
                     "in.csv: row 1 (line 2), column composer: 'á' (U+00E1) is not in the code page, stored as 'a'\n"
                     "Melodrion.dat: 1 entry from in.csv would be imported (a dry run: nothing was written); "
                     "it would then hold 2 entries; 2 characters not in the code page\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == before);
    r = tool("import --replace in.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readFile("Melodrion.dat") == entryOf({"CD 1", "Dvorak"}));
    // An input of a header row alone, appended, changes nothing; it replaces everything with
    // nothing only when that is asked for.
    writeFile("empty.csv", Header);
    r = tool("import empty.csv");
    EXPECT_EQ(r.out, "Melodrion.dat: 0 entries from empty.csv, nothing to change; now 1 entry\n");
    r = tool("import --replace empty.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "melodrion-tool: empty.csv: no entries to import; --replace would leave Melodrion.dat without "
                     "entries (give --allow-empty to empty it)\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == entryOf({"CD 1", "Dvorak"}));
    r = tool("import --replace --allow-empty empty.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile("Melodrion.dat"), "");
}

// New entries follow the counted ones, as the desktop's New puts them: a partial last entry is
// filled out with zero bytes, and bytes too few to count are where the first new entry goes.
TEST_F(ToolTest, ImportAfterAnOddLength)
{
    writeFile("in.csv", Header + "1,CD 1,Bach,,,,\r\n");
    const std::string whole = entryOf({"CD 0", "Old"});
    writeFile("Melodrion.dat", whole + whole.substr(0, 300));
    auto r = tool("import in.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readFile("Melodrion.dat") == whole + whole.substr(0, 300) + std::string(155, '\0') + entryOf({"CD 1", "Bach"}));

    writeFile("Melodrion.dat", whole + whole.substr(0, 100));
    r = tool("import in.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Melodrion.dat: 1 entry from in.csv, after the 1 it held; now 2 entries; the 100 bytes after "
                     "the last entry, too few to count, were overwritten\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == whole + entryOf({"CD 1", "Bach"}));
}

// Write faults: a file-size limit (the write fails), the same limit with its signal not ignored by
// the shell (the tool ignores it itself and reports the file and the reason), and a folder where
// the catalogue should be.
TEST_F(ToolTest, WriteFaultsLeaveTheCatalogueWhole)
{
    std::string rows = Header;
    for (int i = 1; i <= 400; ++i)
        rows += std::to_string(i) + ",CD " + std::to_string(i) + ",Bach,Cantata,,,\r\n";
    writeFile("in.csv", rows);
    const std::string before = entryOf({"CD 0", "Old"});
    writeFile("Melodrion.dat", before);

    auto r = tool("import in.csv", "trap '' XFSZ; ulimit -f 64;");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "melodrion-tool: Melodrion.dat: File too large\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == before);
    EXPECT_EQ(names(), (std::vector<std::string>{"Melodrion.dat", "in.csv"}));

    r = tool("import in.csv", "ulimit -f 64;");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "melodrion-tool: Melodrion.dat: File too large\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == before);
    EXPECT_EQ(names(), (std::vector<std::string>{"Melodrion.dat", "in.csv"}));
    r = tool("import in.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(), (std::vector<std::string>{"Melodrion.dat", "in.csv"}));
    EXPECT_EQ(readFile("Melodrion.dat").size(), 401 * RecordLength);
    // The export and the sort as well: the file and the reason, the old file whole.
    writeFile("out.csv", "old export\r\n");
    const std::string catalogue = readFile("Melodrion.dat");
    for (const char* args : {"export -o out.csv", "sort --by composer"}) {
        SCOPED_TRACE(args);
        r = tool(args, "ulimit -f 4;");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("melodrion-tool: ") + (args[0] == 'e' ? "out.csv" : "Melodrion.dat") +
                             ": File too large\n");
        EXPECT_TRUE(readFile("out.csv") == "old export\r\n");
        EXPECT_TRUE(readFile("Melodrion.dat") == catalogue);
        EXPECT_EQ(names(), (std::vector<std::string>{"Melodrion.dat", "in.csv", "out.csv"}));
    }

    std::filesystem::create_directory(path("folder.dat"));
    r = tool("import in.csv folder.dat");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "melodrion-tool: folder.dat is not a record file: it is not a regular file\n");
    EXPECT_TRUE(std::filesystem::is_empty(path("folder.dat")));
}

// A write that fails while rows are still being read is told as the write failure it is (the file and
// the system's reason), never as a fault of the row the reader had come to, whether the text is read
// in pieces or row after row. Each text ends in a faulty row, which an import without the limit names:
// so the one with the limit was stopped by the failed write, long before it came to that row.
TEST_F(ToolTest, AWriteFailureInTheMiddleOfAnImportIsToldAsOne)
{
    const int count = 120000; // far more rows than the jobs under way hold
    auto text = [&](bool rowByRow) {
        std::string s = Header;
        for (int i = 1; i <= count; ++i) {
            std::string title = "Cantata";
            if (rowByRow && i == 1)
                title = "12\" LP"; // a quote inside an unquoted value: no piece ends where it seems to
            else if (rowByRow && i == 3000)
                title = "\"Cantata\nfor the Sunday\""; // a line end inside a value
            s += std::to_string(i) + ",CD " + std::to_string(i) + ",Bach," + title + ",,,\r\n";
        }
        return s + "the last row,with too few values\r\n";
    };
    const std::string before = entryOf({"CD 0", "Old"});
    for (const bool rowByRow : {false, true}) {
        SCOPED_TRACE(rowByRow ? "row after row" : "in pieces");
        writeFile("in.csv", text(rowByRow));
        writeFile("Melodrion.dat", before);
        auto r = tool("import --dry-run in.csv");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "melodrion-tool: in.csv: row " + std::to_string(count + 1) + " (line " +
                             std::to_string(count + (rowByRow ? 3 : 2)) +
                             ") has 2 values; the header row has 7 columns\n");

        r = tool("import in.csv", "trap '' XFSZ; ulimit -f 64;");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "melodrion-tool: Melodrion.dat: File too large\n");
        EXPECT_TRUE(readFile("Melodrion.dat") == before);
        EXPECT_EQ(names(), (std::vector<std::string>{"Melodrion.dat", "in.csv"}));
    }
}

// Large inputs are converted in pieces side by side: the reports still come in row order, and the
// first faulty row is the one told, even when a later row is faulty in another way.
TEST_F(ToolTest, ReportsAndFaultsOfALargeImportComeInRowOrder)
{
    const std::string longTitle(61, 'x');
    auto rows = [&](int count, int badUtf8At, int openQuoteAt) {
        std::string s = Header;
        for (int i = 1; i <= count; ++i) {
            const bool cut = i == 3 || i == 4097 || i == 8200;
            s += std::to_string(i) + ",CD " + std::to_string(i) + "," + (i == badUtf8At ? "Dvo\xF8" : "Bach") + "," +
                 (cut ? longTitle : "Mass") + "," + (i == openQuoteAt ? "\"open" : "") + ",,\r\n";
        }
        return s;
    };
    writeFile("in.csv", rows(10000, 0, 0));
    auto r = tool("import in.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string cutText = ", column title: 61 characters cut to 60, losing 'x'\n";
    EXPECT_EQ(r.out, "in.csv: row 3 (line 4)" + cutText + "in.csv: row 4097 (line 4098)" + cutText +
                         "in.csv: row 8200 (line 8201)" + cutText +
                         "Melodrion.dat: 10000 entries from in.csv, after the 0 it held; now 10000 entries; 3 values cut\n");
    EXPECT_EQ(readFile("Melodrion.dat").size(), 10000 * RecordLength);
    EXPECT_EQ(readFile("Melodrion.dat").substr(9999 * RecordLength, 7), "CD 1000");

    const std::string before = readFile("Melodrion.dat");
    writeFile("in.csv", rows(10000, 9000, 9500));
    r = tool("import in.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "melodrion-tool: in.csv: row 9000 (line 9001), column composer: not UTF-8 (byte 4 of the value)\n");
    writeFile("in.csv", rows(10000, 9500, 9000));
    r = tool("import in.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "melodrion-tool: in.csv: row 9000, line 9001: a quoted value is not closed\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == before);
    EXPECT_EQ(names(), (std::vector<std::string>{"Melodrion.dat", "in.csv"}));
}

// JSON is parsed in pieces side by side; a fault in a later piece is told as the whole text's
// parse tells it, and the reports of the rows before it are told once.
TEST_F(ToolTest, ALargeJsonImportReportsOnceAndFaultsInRowOrder)
{
    auto rows = [](int count, int faultAt) {
        std::string s = "[\n";
        for (int i = 1; i <= count; ++i) {
            const bool cut = i == 3 || i == 5000;
            s += std::string(i > 1 ? ",\n" : "") + "{\"opus\":" + std::to_string(i) + ",\"identity\":\"CD \\\"" +
                 std::to_string(i) + "\\\"\",\"composer\":\"Bach\",\"title\":\"" +
                 (cut ? std::string(61, 'x') : "Mass {in} [B]") + "\",\"orchestra\":\"\",\"soloists\":\"\"" +
                 (i == faultAt ? "" : ",\"cover\":null") + "}";
        }
        return s + "\n]\n";
    };
    const std::string cutText = ", column title: 61 characters cut to 60, losing 'x'\n";
    writeFile("in.json", rows(10000, 0));
    auto r = tool("import in.json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "in.json: row 3" + cutText + "in.json: row 5000" + cutText +
                         "Melodrion.dat: 10000 entries from in.json, after the 0 it held; now 10000 entries; 2 values cut\n");
    const std::string bytes = readFile("Melodrion.dat");
    ASSERT_EQ(bytes.size(), 10000 * RecordLength);
    EXPECT_EQ(bytes.substr(9999 * RecordLength, 10), "CD \"10000\"");
    EXPECT_EQ(bytes.substr(9999 * RecordLength + 90, 13), "Mass {in} [B]");

    writeFile("in.json", rows(10000, 9000));
    r = tool("import in.json");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "in.json: row 3" + cutText + "in.json: row 5000" + cutText);
    EXPECT_EQ(r.err, "melodrion-tool: in.json: row 9000 (line 9001): no key 'cover'\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == bytes);
    EXPECT_EQ(names(), (std::vector<std::string>{"Melodrion.dat", "in.json"}));

    // A fault of the layout itself, found after the first pieces went to be parsed.
    std::string text = rows(10000, 0);
    const std::size_t comma = text.find(",\n{\"opus\":9001,");
    ASSERT_NE(comma, std::string::npos);
    text.erase(comma, 1);
    writeFile("in.json", text);
    r = tool("import in.json");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "in.json: row 3" + cutText + "in.json: row 5000" + cutText);
    EXPECT_EQ(r.err, "melodrion-tool: in.json: parse error at line 9002, column 1: syntax error while parsing array - "
                     "unexpected '{'; expected ']'\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == bytes);
}

// Large CSV is cut into pieces at line feeds after an even number of quotes. A quote inside an
// unquoted value (which other programs write) throws that count off; the import then reads the
// text row after row instead, with the same result, and tells each report once.
TEST_F(ToolTest, ALargeCsvWithAQuoteInsideAnUnquotedValueIsReadRight)
{
    std::string csv = Header, expected;
    for (int i = 1; i <= 60000; ++i) {
        const std::string title = i == 3 ? std::string(61, 'x') : i == 5000 ? "12\" single" : "Mass";
        csv += std::to_string(i) + ",CD " + std::to_string(i) + ",Bach," + title + ",,\"Choir\nOrchestra\",\r\n";
        expected += entryOf({"CD " + std::to_string(i), "Bach", title.substr(0, 60), "", "Choir\nOrchestra"});
    }
    writeFile("in.csv", csv);
    ASSERT_GT(csv.size(), 2u << 20); // more than two pieces
    auto r = tool("import in.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "in.csv: row 3 (line 6), column title: 61 characters cut to 60, losing 'x'\n"
                     "Melodrion.dat: 60000 entries from in.csv, after the 0 it held; now 60000 entries; 1 value cut\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == expected);
    // From a pipe, which cannot be read twice, the same: its text is kept while it is read.
    r = tool("import --replace --format csv -", "cat in.csv |");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "standard input: row 3 (line 6), column title: 61 characters cut to 60, losing 'x'\n"
                     "Melodrion.dat: 60000 entries from standard input, replacing the 60000 it held; now 60000 entries; "
                     "1 value cut\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == expected);
    EXPECT_EQ(names(), (std::vector<std::string>{"Melodrion.dat", "in.csv"}));
}

// A full disk (a small tmpfs) while the catalogue or an export is written: the old files stay
// whole and nothing is left beside them.
TEST_F(ToolTest, AFullDiskLeavesTheOldFilesWhole)
{
    const std::filesystem::path disk = path("disk");
    std::filesystem::create_directories(disk);
    if (std::system(("mount -t tmpfs -o size=64k melodrion-test '" + disk.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root in a system that allows it)";
    struct Unmount {
        std::filesystem::path folder;
        ~Unmount() { (void)!std::system(("umount '" + folder.string() + "'").c_str()); }
    } unmount{disk};

    std::string rows = Header;
    for (int i = 1; i <= 400; ++i)
        rows += std::to_string(i) + ",CD " + std::to_string(i) + ",Bach,Cantata,,,\r\n";
    writeFile("in.csv", rows);
    const std::string before = entryOf({"CD 0", "Old"});
    writeFile("disk/Melodrion.dat", before);
    auto r = tool("import in.csv disk/Melodrion.dat");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "melodrion-tool: disk/Melodrion.dat: No space left on device\n");
    EXPECT_TRUE(readFile("disk/Melodrion.dat") == before);

    std::string big;
    for (int i = 0; i < 3000; ++i) // about 150 KB of CSV
        big += entryOf({"CD " + std::to_string(i), "Bach, Johann Sebastian", "Cantata BWV 140 Wachet auf"});
    writeFile("Melodrion.dat", big);
    writeFile("disk/out.csv", "old export\r\n");
    r = tool("export -o disk/out.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "melodrion-tool: disk/out.csv: No space left on device\n");
    EXPECT_TRUE(readFile("disk/out.csv") == "old export\r\n");

    // The sort needs room for a second copy of the catalogue beside it.
    std::string unsorted;
    for (int i = 0; i < 100; ++i)
        unsorted += entryOf({"CD " + std::to_string(i), std::string(1, static_cast<char>('Z' - i % 26)) + " composer"});
    writeFile("disk/sortme.dat", unsorted);
    r = tool("sort --by composer disk/sortme.dat");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("disk/sortme.dat"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_TRUE(readFile("disk/sortme.dat") == unsorted);

    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(disk))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Melodrion.dat", "out.csv", "sortme.dat"}));
}
