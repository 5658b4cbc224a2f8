#include "tool_fixture.h"

#include "storage/catalog_record.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

using namespace melodrion;
using namespace melodrion::testing;

namespace {

std::string full(std::size_t width, char c) { return std::string(width, c); }

// Entries that try every rule of the exchange at once.
std::string oddCatalogue()
{
    CatalogRecord deleted, fresh;
    deleted.makeDeleted();
    fresh.makeNew();
    std::string fullWidth;
    for (std::size_t f = 0; f < FieldCount; ++f)
        fullWidth += f % 2 ? full(fieldWidth(static_cast<Field>(f)), ',') : full(fieldWidth(static_cast<Field>(f)), 'W');
    return entryOf({"CD 5012 Lyra", "Θεοδωράκης, Μίκης", "Άξιον Εστί", "", "Μπιθικώτσης, Γρηγόρης", "Columbia 1964"}) +
           entryBytes({"CD \xAA\xD2\xFF", "undefined \x81 bytes", "", "", "", "\xFF"}) +
           entryOf({"LP 1", "Bach, J. S.", "Symphony \"Eroica\", Op. 55", "\"", "\"\"", "a,\"b\",c"}) +
           entryOf({"  two leading blanks", "tab\there", "", "", "Kozena, Magdalena\r\nHartelius, Malin\r\n",
                    "bare\nline feed and \rcarriage return"}) +
           fullWidth + std::string(deleted.bytes(), RecordLength) + std::string(fresh.bytes(), RecordLength) +
           entryBytes({}) + entryOf({"No0001 a", "ÀÉÎõü", "ά έ ή ί ό ύ ώ ΐ ΰ", "", "", "end"});
}

} // namespace

// Export, then import into an empty catalogue: the same record file, byte for byte, in every format.
TEST_F(ToolTest, ExportThenImportGivesTheSameRecordFile)
{
    const std::string catalogue = oddCatalogue();
    writeFile("Melodrion.dat", catalogue);
    for (const char* format : {"csv", "tsv", "json", "jsonl"}) {
        SCOPED_TRACE(format);
        const std::string out = std::string("out.") + format;
        auto r = tool(std::string("export --format ") + format + " -o " + out);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        r = tool(std::string("import --format ") + format + (std::string(format) == "tsv" ? " --tsv-escapes " : " ") +
                 out + " rebuilt.dat");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "rebuilt.dat: 9 entries from " + out + ", after the 0 it held; now 9 entries\n");
        EXPECT_TRUE(readFile("rebuilt.dat") == catalogue);
        std::filesystem::remove(path("rebuilt.dat"));
    }
    // Standard output and standard input serve as well.
    auto r = tool("export | '" MELODRION_TOOL_EXE "' import --format csv - rebuilt.dat");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readFile("rebuilt.dat") == catalogue);
}

// Every byte a record file may hold, the zero byte too, at every place of a field (its end
// included), in entries made of bytes drawn at random: each format gives them back byte for byte.
TEST_F(ToolTest, AnyBytesSurviveTheirExportInEveryFormat)
{
    std::string catalogue = oddCatalogue();
    catalogue += entryBytes({std::string("CD\0 1", 5), std::string("a\\b\\", 4), std::string("\\n \\t \\\\", 8),
                             std::string("\0", 1), std::string(" \0 ", 3), std::string(115, '\0')});
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<char>(seed >> 24);
    };
    for (int k = 0; k < 40; ++k)
        for (std::size_t i = 0; i < RecordLength; ++i)
            catalogue += k == 0 ? static_cast<char>(i & 0xFF) : next();
    writeFile("Melodrion.dat", catalogue);
    const std::int64_t entries = static_cast<std::int64_t>(catalogue.size() / RecordLength);
    for (const char* format : {"csv", "tsv", "json", "jsonl"}) {
        SCOPED_TRACE(format);
        const std::string out = std::string("out.") + format;
        auto r = tool(std::string("export --format ") + format + " -o " + out);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(out).find('\0'), std::string::npos);
        r = tool(std::string("import --replace --format ") + format +
                 (std::string(format) == "tsv" ? " --tsv-escapes " : " ") + out);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Melodrion.dat: " + std::to_string(entries) + " entries from " + out + ", replacing the " +
                             std::to_string(entries) + " it held; now " + std::to_string(entries) + " entries\n");
        EXPECT_TRUE(readFile("Melodrion.dat") == catalogue);
        writeFile("Melodrion.dat", catalogue);
    }
    // A backslash in JSON is its escape, read back as one backslash.
    auto r = tool("export --format json");
    EXPECT_NE(r.out.find(R"("composer":"a\\b\\")"), std::string::npos) << r.out;
}

TEST_F(ToolTest, CsvIsSpreadsheetReady)
{
    writeFile("Melodrion.dat", oddCatalogue());
    auto r = tool("export");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& csv = r.out;
    EXPECT_EQ(csv.substr(0, csv.find("\r\n") + 2), "opus,identity,composer,title,orchestra,soloists,cover\r\n");
    EXPECT_NE(csv.find("\r\n1,CD 5012 Lyra,\"Θεοδωράκης, Μίκης\",Άξιον Εστί,,\"Μπιθικώτσης, Γρηγόρης\",Columbia 1964\r\n"),
              std::string::npos);
    // Undefined bytes come out as the private-use code points U+F700 + byte.
    EXPECT_NE(csv.find("\r\n2,CD \xEF\x9E\xAA\xEF\x9F\x92\xEF\x9F\xBF,undefined \xEF\x9E\x81 bytes,,,,\xEF\x9F\xBF\r\n"),
              std::string::npos);
    EXPECT_NE(csv.find("\r\n3,LP 1,\"Bach, J. S.\",\"Symphony \"\"Eroica\"\", Op. 55\",\"\"\"\",\"\"\"\"\"\",\"a,\"\"b\"\",c\"\r\n"),
              std::string::npos);
    EXPECT_NE(csv.find("\r\n6,~~~,,,,,\r\n7,No,,,,,\r\n8,,,,,,\r\n"), std::string::npos);
    // TSV as IANA has it: no quotes; a tab, line break or backslash inside a value as an escape.
    r = tool("export --bom --format tsv");
    EXPECT_EQ(r.out.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(r.out.find("\r\n4\t  two leading blanks\ttab\\there\t\t\tKozena, Magdalena\\r\\nHartelius, Malin\\r\\n\t"
                         "bare\\nline feed and \\rcarriage return\r\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\r\n3\tLP 1\tBach, J. S.\tSymphony \"Eroica\", Op. 55\t\"\t\"\"\ta,\"b\",c\r\n"), std::string::npos);
}

TEST_F(ToolTest, JsonIsAnArrayOfObjectsWithStableKeys)
{
    writeFile("Melodrion.dat", oddCatalogue());
    auto r = tool("export --format json");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::ordered_json::parse(r.out);
    ASSERT_TRUE(j.is_array());
    ASSERT_EQ(j.size(), 9u);
    std::vector<std::string> keys;
    for (const auto& [k, v] : j[0].items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"opus", "identity", "composer", "title", "orchestra", "soloists", "cover"}));
    EXPECT_EQ(j[0]["opus"], 1);
    EXPECT_EQ(j[0]["composer"], "Θεοδωράκης, Μίκης");
    EXPECT_EQ(j[3]["soloists"], "Kozena, Magdalena\r\nHartelius, Malin\r\n"); // only blanks are left out at the end
    EXPECT_EQ(j[3]["composer"], "tab\there");
    EXPECT_EQ(j[5]["identity"], "~~~");
    EXPECT_EQ(r.out.substr(0, 2), "[\n");

    writeFile("Melodrion.dat", "");
    r = tool("export --format json");
    EXPECT_EQ(r.out, "[]\n");
    r = tool("export");
    EXPECT_EQ(r.out, "opus,identity,composer,title,orchestra,soloists,cover\r\n");
}

// The filters select as the multi window's searches: the text anywhere in the field at its full
// width, trailing blanks included, case kept; several given, all.
TEST_F(ToolTest, ExportFiltersMatchAsTheMultiSearches)
{
    writeFile("Melodrion.dat", entryOf({"CD 1", "Bach, Johann Sebastian", "Mass in B minor", "Concentus Musicus Wien",
                                        "Arnold Schoenberg Chor", "Teldec"}) +
                                   entryOf({"LP 2", "Bach, Carl Philipp", "Magnificat", "", "", "Archiv  2533 1"}) +
                                   entryOf({"cd 3", "Händel"}) + entryOf({"CD 4", "Σκαλκώτας"}) +
                                   entryBytes({full(45, 'X'), "Bach"}));
    const std::pair<std::string, std::string> cases[] = {
        {"--identity CD", "1,4"},
        {"--identity cd", "3"},
        {"--identity ' '", "1,2,3,4"},            // the trailing blanks take part
        {"--identity 'CD 1 '", "1"},
        {"--composer Bach", "1,2,5"},
        {"--composer Bach --identity LP", "2"},
        {"--composer Σκαλ", "4"},
        {"--composer 'Bach, Johann Sebastian' --identity 'CD 4'", ""},
        {"--identity Z", ""},
        {"--title Mass", "1"},
        {"--title mass", ""},
        {"--orchestra Wien --composer Bach", "1"},
        {"--orchestra Wien --composer Carl", ""},
        {"--soloists Chor", "1"},
        {"--cover 'Archiv  25'", "2"},
        {"--cover Tel --title Mass --identity CD --composer Bach --orchestra Concentus --soloists Arnold", "1"},
    };
    for (const auto& [filter, opus] : cases) {
        auto r = tool("export --format json " + filter);
        ASSERT_EQ(r.status, 0) << filter << ": " << r.err;
        std::string got;
        for (const auto& row : nlohmann::json::parse(r.out)) {
            // Appended piece by piece: "," + a number makes GCC 12 warn falsely of an overlap.
            if (!got.empty())
                got += ',';
            got += std::to_string(row["opus"].get<int>());
        }
        EXPECT_EQ(got, opus) << filter;
    }
}

// The sample catalogue of the demo, rebuilt from its own CSV.
TEST_F(ToolTest, TheSampleCatalogueSurvivesItsCsv)
{
    const std::string sample = MELODRION_SAMPLE_CATALOGUE;
    auto r = tool("export -o sample.csv '" + sample + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    r = tool("import sample.csv rebuilt.dat");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(sample, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(original.empty());
    EXPECT_TRUE(readFile("rebuilt.dat") == original);
}

// A catalogue large enough to be exported in many pieces at once comes back whole and in order.
TEST_F(ToolTest, ALargeCatalogueSurvivesItsExportInPieces)
{
    std::string catalogue;
    const std::string odd = oddCatalogue();
    for (int i = 0; i < 30000; ++i) {
        const std::size_t k = static_cast<std::size_t>(i) % 9;
        std::string e = odd.substr(k * RecordLength, RecordLength);
        const std::string n = std::to_string(i);
        std::copy(n.begin(), n.end(), e.begin() + 45 + 40); // the entry's number late in its composer
        catalogue += e;
    }
    writeFile("Melodrion.dat", catalogue);
    for (const char* format : {"csv", "json", "jsonl"}) {
        SCOPED_TRACE(format);
        auto r = tool(std::string("export --format ") + format + " -o out." + format);
        ASSERT_EQ(r.status, 0) << r.err;
        r = tool(std::string("import --replace out.") + format + " rebuilt.dat");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(readFile("rebuilt.dat") == catalogue);
    }
}
