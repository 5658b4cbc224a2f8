// Merging an export into a catalogue that holds some of it already, losses a script can tell, and
// the counts stats gives.
#include "tool_fixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

using namespace melodrion;
using namespace melodrion::testing;

namespace {

const std::string Header = "identity,composer,title,orchestra,soloists,cover\r\n";

} // namespace

// The same file imported twice adds nothing the second time; rows equal in the key's fields are
// left out too; a row that differs is added. Each import tells how many it left out.
TEST_F(ToolTest, SkipDuplicatesLeavesOutWhatTheCatalogueHolds)
{
    const std::string held = entryOf({"CD 1", "Bach", "Mass"}) + entryOf({"CD 2", "Bach", "Motet"});
    writeFile("Melodrion.dat", held);
    writeFile("in.csv", Header + "CD 1,Bach,Mass,,,\r\nCD 3,Bach,Cantata,,,\r\nCD 2,Handel,Motet,,,\r\n");
    auto r = tool("import --skip-duplicates in.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Melodrion.dat: 2 entries from in.csv, after the 2 it held; now 4 entries; 1 row equal to an "
                     "entry there left out\n");
    const std::string once = held + entryOf({"CD 3", "Bach", "Cantata"}) + entryOf({"CD 2", "Handel", "Motet"});
    EXPECT_TRUE(readFile("Melodrion.dat") == once);

    r = tool("import --skip-duplicates in.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Melodrion.dat: 0 entries from in.csv, nothing to change; now 4 entries; 3 rows equal to "
                     "entries there left out\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == once);

    // By identity and title alone, a new composer does not make a new entry.
    writeFile("in.csv", Header + "CD 1,Someone else,Mass,,,\r\nCD 1,Bach,Requiem,,,\r\n");
    r = tool("import --skip-duplicates --key identity,title in.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Melodrion.dat: 1 entry from in.csv, after the 4 it held; now 5 entries; 1 row equal to an "
                     "entry there left out\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == once + entryOf({"CD 1", "Bach", "Requiem"}));

    // A Discogs export kept up to date and imported again adds only its new rows.
    writeFile("Melodrion.dat", "");
    std::filesystem::copy_file(std::filesystem::path(MELODRION_TOOL_FIXTURES) / "discogs.csv", path("discogs.csv"));
    r = tool("import --from discogs discogs.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string three = readFile("Melodrion.dat");
    r = tool("import --from discogs --skip-duplicates discogs.csv");
    EXPECT_EQ(r.out, "Melodrion.dat: 0 entries from discogs.csv, nothing to change; now 3 entries; 3 rows equal to "
                     "entries there left out\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == three);
    r = tool("import --skip-duplicates --replace discogs.csv");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "melodrion-tool: --skip-duplicates goes without --replace: a replaced catalogue holds no entry "
                     "to compare\n");
}

// Every kind of loss is counted in the summary; --strict makes any of them a failure with no
// change, and lets a lossless import through.
TEST_F(ToolTest, StrictRefusesAnyLossAndTheSummaryCountsEachKind)
{
    const std::string held = entryOf({"CD 0", "Old"});
    writeFile("Melodrion.dat", held);
    writeFile("lossy.csv", Header + "CD 1,Dvořák,Rusalka,,,\r\n\r\nCD 2,Bach," + std::string(61, 'x') + ",,,\r\n");
    const std::string reports =
        "lossy.csv: row 1 (line 2), column composer: 'ř' (U+0159) is not in the code page, stored as 'r'\n"
        "lossy.csv: row 1 (line 2), column composer: 'á' (U+00E1) is not in the code page, stored as 'a'\n"
        "lossy.csv: row 2 (line 4), column title: 61 characters cut to 60, losing 'x'\n";
    auto r = tool("import --strict lossy.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, reports);
    EXPECT_EQ(r.err, "melodrion-tool: lossy.csv: 1 value cut; 2 characters not in the code page; 1 empty row passed "
                     "over; with --strict nothing was imported\n");
    EXPECT_TRUE(readFile("Melodrion.dat") == held);
    EXPECT_EQ(names(), (std::vector<std::string>{"Melodrion.dat", "lossy.csv"}));

    r = tool("import lossy.csv");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, reports + "Melodrion.dat: 2 entries from lossy.csv, after the 1 it held; now 3 entries; 1 value "
                               "cut; 2 characters not in the code page; 1 empty row passed over\n");

    writeFile("clean.jsonl", "{\"identity\":\"CD 9\",\"composer\":\"Σκαλκώτας\",\"title\":\"\",\"orchestra\":\"\","
                             "\"soloists\":\"\",\"cover\":\"\"}\n");
    r = tool("import --strict clean.jsonl");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Melodrion.dat: 1 entry from clean.jsonl, after the 3 it held; now 4 entries\n");
}

// Entries and media by composer, label and medium, in each of the three forms. Media are counted as
// Media Counting does (one medium: the entries one after the other that share the identity's first
// seven characters); a medium counts for every group one of its entries belongs to.
TEST_F(ToolTest, StatsCountEntriesAndMediaByComposerLabelAndMedium)
{
    writeFile("Melodrion.dat",
              entryOf({"CD 4471 DG", "Beethoven", "Symphony No. 5", "", "", "Deutsche Grammophon  447 400-2"}) +
                  entryOf({"CD 4471 DG", "Beethoven", "Symphony No. 7", "", "", "Deutsche Grammophon  447 400-2"}) +
                  entryOf({"LP 2530", "Bach", "Brandenburg Concerto 1", "", "", "Archiv"}) +
                  entryOf({"LP 2530", "Beethoven", "Romance", "", "", "Archiv"}) + entryOf({"~~~"}) +
                  entryOf({"No"}) + entryOf({"CD 5012", "Θεοδωράκης", "Άξιον Εστί", "", "", "Columbia  1964"}));
    auto r = tool("stats --by composer");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "composer      entries      media\n"
                     "Beethoven           3          2\n"
                     "Bach                1          1\n"
                     "Θεοδωράκης          1          1\n"
                     "total               5          3\n");
    r = tool("stats --by label --format csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "label,entries,media\r\nArchiv,2,1\r\nDeutsche Grammophon,2,1\r\nColumbia,1,1\r\n");
    r = tool("stats --by medium --format json");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["entries"], 5);
    EXPECT_EQ(j["media"], 3);
    ASSERT_EQ(j["groups"].size(), 2u);
    EXPECT_EQ(j["groups"][0], nlohmann::json({{"medium", "CD"}, {"entries", 3}, {"media", 2}}));
    EXPECT_EQ(j["groups"][1], nlohmann::json({{"medium", "LP"}, {"entries", 2}, {"media", 1}}));

    writeFile("Melodrion.dat", "");
    r = tool("stats --by composer");
    EXPECT_EQ(r.out, "composer    entries      media\ntotal             0          0\n");
}

// A catalogue of many thousands of entries is walked in parts on several threads: a medium that
// runs on past the edge of a part counts once, for the whole and for each group it holds, and the
// odd bytes of a part that holds thousands of them are still told in the file's order.
TEST_F(ToolTest, StatsInfoAndCheckCountAcrossThePartsOfALargeCatalogue)
{
    // Media of 5,000 entries each (so their edges fall anywhere in the parts); the composers take
    // turns, and Haydn has two entries of one medium, on either side of entry 8,192.
    const char* const composers[] = {"Bach", "Brahms", "Bruckner"};
    std::string bytes;
    constexpr int Entries = 30000;
    for (int i = 0; i < Entries; ++i) {
        const std::string composer = i == 8100 || i == 8300 ? "Haydn" : composers[i % 3];
        bytes += entryOf({"CD " + std::to_string(1000 + i / 5000) + " " + std::to_string(i), composer});
    }
    // A zero byte in each of the first 6,000 cover fields.
    for (int i = 0; i < 6000; ++i)
        bytes[static_cast<std::size_t>(i) * RecordLength + 400] = '\0';
    writeFile("Melodrion.dat", bytes);

    auto r = tool("stats --by composer --format csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "composer,entries,media\r\nBrahms,10000,6\r\nBach,9999,6\r\nBruckner,9999,6\r\nHaydn,2,1\r\n");
    r = tool("stats --by medium --format csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "medium,entries,media\r\nCD,30000,6\r\n");
    r = tool("info --json");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["entries"], Entries);
    EXPECT_EQ(j["media"], 6);
    EXPECT_EQ(j["zero_bytes"], 6000);

    r = tool("check");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Melodrion.dat: entry 1, cover, character 61: a zero byte");
    EXPECT_NE(r.out.find("Melodrion.dat: entry 20, cover, character 61: a zero byte\n"
                         "Melodrion.dat: ... 5980 more zero bytes\n"),
              std::string::npos)
        << r.out;
}
