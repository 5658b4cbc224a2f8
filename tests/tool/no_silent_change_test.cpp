#include "tool_fixture.h"

#include "storage/catalog_record.h"

using namespace melodrion;
using namespace melodrion::testing;

namespace {

const std::string Header = "identity,composer,title,orchestra,soloists,cover\r\n";
const std::string TsvHeader = "identity\tcomposer\ttitle\torchestra\tsoloists\tcover\n";

} // namespace

// What an input holds is stored as it stands, or the summary says what was changed.
TEST_F(ToolTest, ValuesAreStoredAsTheyStandOrTheChangeIsTold)
{
    struct Case {
        const char* what;
        const char* name;
        std::string input;
        const char* options;
        std::vector<std::string> entry; // code-page bytes
        std::string summaryTail;
    };
    const std::vector<Case> cases{
        {"a spreadsheet's TSV: a Windows path", "p.tsv", TsvHeader + "CD 1\tBach\tC:\\new\\test\\right\t\t\t\n", "",
         {"CD 1", "Bach", "C:\\new\\test\\right"}, ""},
        {"the export's TSV escapes, asked for", "p.tsv", TsvHeader + "CD 1\tBach\tC:\\\\new\\ttab\\nline\\rcr\t\t\t\n",
         "--tsv-escapes", {"CD 1", "Bach", "C:\\new\ttab\nline\rcr"}, ""},
        {"a CRLF file whose last line ends in a lone CR", "cr.csv", Header + "CD 1,Bach,Mass,,,last\r", "",
         {"CD 1", "Bach", "Mass", "", "", "last"}, "; 1 carriage return at the end read as a line end"},
        {"the same, the last value quoted", "cr.csv", Header + "CD 1,Bach,Mass,,,\"last\"\r", "",
         {"CD 1", "Bach", "Mass", "", "", "last"}, "; 1 carriage return at the end read as a line end"},
        {"a lone CR inside a value is kept", "cr.csv", Header + "CD 1,Bach,Ma\rss,,,last\r\n", "",
         {"CD 1", "Bach", "Ma\rss", "", "", "last"}, ""},
        {"the sign of a zero byte", "z.csv", Header + "CD 1,Ba\xE2\x90\x80" "ch,,,,\r\n", "",
         {"CD 1", std::string("Ba\0ch", 5)}, ""},
        {"an unused JSON key holding a number too large", "big.json",
         "[{\"identity\":\"CD 1\",\"composer\":\"Bach\",\"title\":\"\",\"orchestra\":\"\",\"soloists\":\"\","
         "\"cover\":\"\",\"size\":1e400,\"more\":[1e999,{\"x\":-2e5000}]}]",
         "", {"CD 1", "Bach"}, ""},
        {"the same in JSON Lines", "big.jsonl",
         "{\"identity\":\"CD 1\",\"composer\":\"Bach\",\"title\":\"\",\"orchestra\":\"\",\"soloists\":\"\","
         "\"cover\":\"\",\"size\":1e400}\n",
         "", {"CD 1", "Bach"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path("Melodrion.dat"));
        writeFile(c.name, c.input);
        auto r = tool(std::string("import ") + c.options + " " + c.name);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string("Melodrion.dat: 1 entry from ") + c.name +
                             ", after the 0 it held; now 1 entry" + c.summaryTail + "\n");
        EXPECT_TRUE(readFile("Melodrion.dat") == entryBytes(c.entry));
    }
}

// Each kind of loss alone fails a strict import, and leaves the catalogue as it was.
TEST_F(ToolTest, StrictFailsOnEachKindOfLossAlone)
{
    struct Case {
        const char* what;
        std::string input;
        std::string count;
    };
    const std::vector<Case> cases{
        {"only a cut", Header + "CD 1,Bach," + std::string(61, 'x') + ",,,\r\n", "1 value cut"},
        {"only a stand-in", Header + "CD 1,Dvořák,,,,\r\n", "2 characters not in the code page"},
        {"only an empty row", Header + "CD 1,Bach,,,,\r\n\r\nCD 2,Bach,,,,\r\n", "1 empty row passed over"},
        {"only a last lone CR", Header + "CD 1,Bach,,,,x\r", "1 carriage return at the end read as a line end"},
    };
    const std::string before = entryOf({"LP 1", "Handel"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("Melodrion.dat", before);
        writeFile("in.csv", c.input);
        auto r = tool("import --strict in.csv");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "melodrion-tool: in.csv: " + c.count + "; with --strict nothing was imported\n");
        EXPECT_TRUE(readFile("Melodrion.dat") == before);
    }
}

// Faults that name what is wrong and where, the catalogue left as it was.
TEST_F(ToolTest, FaultsSayWhatIsWrongAndWhere)
{
    struct Case {
        const char* what;
        const char* name;
        std::string input;
        const char* options;
        std::string err;
    };
    const std::string good = "{\"identity\":\"CD\",\"composer\":\"B\",\"title\":\"T\",\"orchestra\":\"\","
                             "\"soloists\":\"\",\"cover\":\"\"}";
    std::string utf16 = "\xFF\xFE";
    for (char c : Header + "CD 1,Bach,,,,\r\n")
        utf16 += std::string{c, '\0'};
    const std::vector<Case> cases{
        {"a header naming a column twice", "dup.csv", "identity,composer,title,orchestra,soloists,cover,Title\r\n"
                                                      "CD 1,Bach,Mass,,,,Other\r\n",
         "", "dup.csv: line 1: the header row has the column 'title' twice (columns 3 and 7)"},
        {"an element that is no object", "no.json", "[" + good + ",\n" + good + ",\n\"x\"]", "",
         "no.json: row 3 (line 3): a value where an object was awaited"},
        {"a first element that is no object", "no.json", "[\"x\"]", "",
         "no.json: row 1 (line 1): a value where an object was awaited"},
        {"an object's fault on its line", "no.json", "[" + good + ",\n\n{\"identity\":true}]", "",
         "no.json: row 2 (line 3): a value that is true or false, not a text"},
        {"a fault after a number too large, passed over", "no.json",
         "[{\"identity\":\"CD\",\"composer\":\"B\",\"title\":\"T\",\"orchestra\":\"\",\"soloists\":\"\","
         "\"cover\":\"\",\"n\":1e400},\n" + good + ",\n{\"identity\":\"CD\"}]",
         "", "no.json: row 3 (line 3): no keys 'composer', 'title', 'orchestra', 'soloists', 'cover'"},
        {"an invalid byte shown as an escape", "ff.json", "[\xFF", "",
         "ff.json: parse error at line 1, column 2: syntax error while parsing value - invalid literal; last read: "
         "'[\\xff'"},
        {"UTF-16 read as UTF-8", "u16.csv", utf16, "--encoding utf-8",
         "u16.csv: the header row has no columns 'identity', 'composer', 'title', 'orchestra', 'soloists', 'cover' "
         "(its names hold zero bytes, as UTF-16 read as another encoding does: --encoding utf-16 reads it)"},
        {"Windows-1252 read as UTF-8", "w.csv", "identit\xE9,composer,title,orchestra,soloists,cover\r\n", "",
         "w.csv: the header row has no column 'identity' (its names are not UTF-8: --encoding names the file's "
         "encoding)"},
        // The two-byte forms of ASCII, C0 and C1 leading, are overlong: never UTF-8.
        {"an overlong form led by C0", "o.csv", Header + "CD 1,B\xC0\xAF,,,,\r\n", "",
         "o.csv: row 1 (line 2), column composer: not UTF-8 (byte 2 of the value)"},
        {"an overlong form led by C1", "o.csv", Header + "CD 1,B\xC1\x81,,,,\r\n", "",
         "o.csv: row 1 (line 2), column composer: not UTF-8 (byte 2 of the value)"},
        {"a raw zero byte", "z.csv", Header + std::string("CD 1,B\0,,,,\r\n", 13), "",
         "z.csv: row 1 (line 2), column composer: a NUL byte (character 2 of the value)"},
        {"--tsv-escapes with a CSV", "in.csv", Header, "--tsv-escapes",
         "--tsv-escapes: only a TSV holds such escapes (a CSV quotes its values instead)"},
    };
    const std::string before = entryOf({"LP 1", "Handel"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("Melodrion.dat", before);
        writeFile(c.name, c.input);
        auto r = tool(std::string("import ") + c.options + " " + c.name);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err, "melodrion-tool: " + c.err + "\n");
        EXPECT_TRUE(readFile("Melodrion.dat") == before);
    }
}

// Two entries are the same only when every field of the key is: one that differs in its cover
// notes alone is imported.
TEST_F(ToolTest, ADuplicateIsEqualInEveryField)
{
    writeFile("Melodrion.dat", entryOf({"CD 1", "Bach", "Mass", "Choir", "Soprano", "notes"}));
    writeFile("in.csv", Header + "CD 1,Bach,Mass,Choir,Soprano,notes\r\n" + "CD 1,Bach,Mass,Choir,Soprano,other\r\n" +
                            "CD 1,Bach,Mass,Choir,Alto,notes\r\n" + "CD 2,Bach,Mass,Choir,Soprano,notes\r\n");
    auto r = tool("import --skip-duplicates in.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Melodrion.dat: 3 entries from in.csv, after the 1 it held; now 4 entries; 1 row equal to an "
                     "entry there left out\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == entryOf({"CD 1", "Bach", "Mass", "Choir", "Soprano", "notes"}) +
                                                 entryOf({"CD 1", "Bach", "Mass", "Choir", "Soprano", "other"}) +
                                                 entryOf({"CD 1", "Bach", "Mass", "Choir", "Alto", "notes"}) +
                                                 entryOf({"CD 2", "Bach", "Mass", "Choir", "Soprano", "notes"}));
}

// The table keeps one line a group, whatever the names hold; its CSV form quotes them.
TEST_F(ToolTest, StatsShowLineBreaksAsEscapes)
{
    writeFile("Melodrion.dat", entryOf({"CD 1", "Bach\nJ. S.", "", "", "", "DG\r\nArchiv"}) +
                                   entryOf({"CD 2", "Bach\nJ. S."}));
    auto r = tool("stats --by composer");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "composer       entries      media\n"
                     "Bach\\nJ. S.          2          2\n"
                     "total                2          2\n");
    r = tool("stats --by label --format csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "label,entries,media\r\n,1,1\r\n\"DG\r\nArchiv\",1,1\r\n");
}
