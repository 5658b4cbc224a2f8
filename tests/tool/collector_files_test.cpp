// The files collectors hold, as other programs and spreadsheets write them: each fixture read into
// an empty catalogue, and what the faults of such files leave.
#include "tool_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace melodrion;
using namespace melodrion::testing;

namespace {

using Entries = std::vector<std::vector<std::string>>;

// Puts the entries one after another with nothing between them, since a catalogue has no header
// and no separators: the result can be compared with the whole of Melodrion.dat. Fields stand in
// the order of Header below, and those left off at the end of a row stand for empty ones.
std::string entriesOf(const Entries& rows)
{
    std::string bytes;
    for (const auto& fields : rows)
        bytes += entryOf(fields);
    return bytes;
}

const std::string Header = "identity,composer,title,orchestra,soloists,cover\r\n";

} // namespace

// Every fixture is imported three times, by name, redirected and through a pipe, each time with no
// catalogue there. The three must store the same bytes, so a difference points to the way the
// input is read and not to its contents.
TEST_F(ToolTest, CollectorFilesAreReadAsTheyAre)
{
    struct Case {
        // Also gives the format: its extension without the dot is passed to --format when the text
        // comes from standard input, so it must be a name that option takes.
        const char* fixture;
        // Goes into a shell command as it stands, so a value with blanks needs quotes of its own,
        // as the column map with 'Collection Notes' has.
        std::string options;
        // Compared for the run by name alone, because the summary names its source.
        std::string out; // after the reports, the summary
        // What is stored, not what the fixture says: a character without a place in the code page
        // stands here as its substitute, such as 'Faure' for 'Fauré'.
        Entries entries;
    };
    // The later discogs case shows how joined columns behave: 'Collection Notes+release_id' gives
    // 'gift, 1980 7654321', with one blank between the parts, but plain '555' with no blank before
    // it where the notes add nothing. The old-mac case keeps a carriage return inside a value,
    // though bare ones end the rows of such files.
    const Case cases[] = {
        {"spreadsheet-semicolon.csv", "",
         "Melodrion.dat: 2 entries from spreadsheet-semicolon.csv, after the 0 it held; now 2 entries\n",
         {{"CD 4471 DG", "Beethoven, Ludwig van", "Symphony No. 5", "Wiener Philharmoniker", "",
           "Deutsche Grammophon  447 400-2"},
          {"LP 2530", "Bach; Johann Sebastian", "Brandenburg Concertos"}}},
        {"spreadsheet-sep.csv", "",
         "Melodrion.dat: 2 entries from spreadsheet-sep.csv, after the 0 it held; now 2 entries\n",
         {{"CD 1", "Mozart", "Requiem, K. 626"}, {"CD 2", "Verdi", "Messa da Requiem"}}},
        {"windows-1253.csv", "--encoding windows-1253",
         "Melodrion.dat: 2 entries from windows-1253.csv, after the 0 it held; now 2 entries\n",
         {{"CD 5012 Lyra", "Θεοδωράκης, Μίκης", "Άξιον Εστί", "", "Μπιθικώτσης, Γρηγόρης", "Columbia 1964"},
          {"CD 77", "Σκαλκώτας", "36 Ελληνικοί Χοροί"}}},
        {"windows-1252.csv", "--encoding cp1252",
         "windows-1252.csv: row 1 (line 2), column composer: 'é' (U+00E9) is not in the code page, stored as 'e'\n"
         "Melodrion.dat: 1 entry from windows-1252.csv, after the 0 it held; now 1 entry; 1 character not in the "
         "code page\n",
         {{"CD 9", "Faure, Gabriel", "Requiem – Pie Jesu", "", "", "« Erato »"}}},
        // Latin-1 has control characters where Windows-1252 has the dash.
        {"windows-1252.csv", "--encoding latin-1",
         "windows-1252.csv: row 1 (line 2), column composer: 'é' (U+00E9) is not in the code page, stored as 'e'\n"
         "windows-1252.csv: row 1 (line 2), column title: '\xC2\x96' (U+0096) is not in the code page, stored as '?'\n"
         "Melodrion.dat: 1 entry from windows-1252.csv, after the 0 it held; now 1 entry; 2 characters not in the "
         "code page\n",
         {{"CD 9", "Faure, Gabriel", "Requiem ? Pie Jesu", "", "", "« Erato »"}}},
        {"unicode-text.tsv", "", // UTF-16, told by its byte-order mark
         "Melodrion.dat: 1 entry from unicode-text.tsv, after the 0 it held; now 1 entry\n",
         {{"CD 3", "Χατζιδάκις", "Το χαμόγελο της Τζιοκόντα"}}},
        {"collection.jsonl", "",
         "Melodrion.dat: 2 entries from collection.jsonl, after the 0 it held; now 2 entries; 1 empty row passed "
         "over\n",
         {{"CD 10", "Bach", "Mass in B minor"}, {"CD 11", "Handel", "Messiah"}}},
        {"nfd-greek.csv", "", "Melodrion.dat: 1 entry from nfd-greek.csv, after the 0 it held; now 1 entry\n",
         {{"CD 5012", "Θεοδωράκης", "Άξιον Εστί"}}},
        {"old-mac.csv", "", "Melodrion.dat: 2 entries from old-mac.csv, after the 0 it held; now 2 entries\n",
         {{"CD 1", "Bach", "Cantata", "", "Choir\rOrchestra"}, {"CD 2", "Bach", "Motet"}}},
        {"discogs.csv", "--from discogs",
         "Melodrion.dat: 3 entries from discogs.csv, after the 0 it held; now 3 entries\n",
         {{"Deutsche Grammophon 447 400-2", "Beethoven, Ludwig van", "Symphonien Nr. 5 & 7", "", "", "discogs:1234567"},
          {"Archiv Produktion 2530 516", "Johann Sebastian Bach", "Brandenburgische Konzerte", "", "", "discogs:7654321"},
          {"BIS BIS-CD-1333", "Νίκος Σκαλκώτας", "36 Greek Dances", "", "", "discogs:555"}}},
        // A preset's fields may be named otherwise.
        {"discogs.csv", "--from discogs --columns 'orchestra=Format,cover=Collection Notes+release_id'",
         "Melodrion.dat: 3 entries from discogs.csv, after the 0 it held; now 3 entries\n",
         {{"Deutsche Grammophon 447 400-2", "Beethoven, Ludwig van", "Symphonien Nr. 5 & 7", "CD, Album, RE", "",
           "1234567"},
          {"Archiv Produktion 2530 516", "Johann Sebastian Bach", "Brandenburgische Konzerte", "LP, Album", "",
           "gift, 1980 7654321"},
          {"BIS BIS-CD-1333", "Νίκος Σκαλκώτας", "36 Greek Dances", "CD", "", "555"}}},
        {"tellico.csv", "--from tellico",
         "Melodrion.dat: 2 entries from tellico.csv, after the 0 it held; now 2 entries\n",
         {{"Compact Disc Philips", "Mozart, Wolfgang Amadeus", "Requiem", "", "", "Gardiner"},
          {"Vinyl Erato", "Stravinsky, Igor", "Les Noces", "", "", "Bernstein, \"live\"\nEnglish Bach Festival"}}},
    };
    for (const auto& c : cases) {
        // The options are part of the trace because one fixture may serve several cases, as
        // windows-1252.csv does with two encodings.
        SCOPED_TRACE(std::string(c.fixture) + " " + c.options);
        // An import appends, so entries of the case before would change both the bytes and the
        // 'after the 0 it held' of the summary. Removing a file that is not there is no error,
        // which the first case relies on.
        std::filesystem::remove(path("Melodrion.dat"));
        std::filesystem::copy_file(std::filesystem::path(MELODRION_TOOL_FIXTURES) / c.fixture, path(c.fixture),
                                   std::filesystem::copy_options::overwrite_existing);
        auto r = tool("import " + c.options + " " + c.fixture);
        EXPECT_EQ(r.status, 0) << r.err;
        // Reports of replaced characters belong to standard output, so this holds even for the
        // cases that lose some.
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
        // Compared inside EXPECT_TRUE so that a mismatch does not print the binary contents of
        // both sides.
        EXPECT_TRUE(readFile("Melodrion.dat") == entriesOf(c.entries));
        // From standard input, a file (mapped as it is) and a pipe (its text kept in an unnamed file
        // while it is read), the same.
        const std::string format = std::filesystem::path(c.fixture).extension().string().substr(1);
        // An empty prefix means redirection, 'import ... - < file'; the other puts 'cat file |'
        // before the tool. Standard input has no name to tell the format by, hence --format in
        // both.
        for (const std::string& prefix : {std::string(), "cat " + std::string(c.fixture) + " |"}) {
            // Without this the second and third runs would append to the entries of the one
            // before.
            std::filesystem::remove(path("Melodrion.dat"));
            r = tool("import --format " + format + " " + c.options + " -" + (prefix.empty() ? std::string(" < ") + c.fixture : ""),
                     prefix);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(readFile("Melodrion.dat") == entriesOf(c.entries)) << prefix;
        }
        // Checked once after the three runs, so a working file left by any of them shows here.
        EXPECT_EQ(names(), (std::vector<std::string>{"Melodrion.dat", c.fixture}));
        // The next case expects to find its own fixture alone beside the catalogue.
        std::filesystem::remove(path(c.fixture));
    }
}

// Each faulty file is refused with its row and column where it has them, and the catalogue is
// left exactly as it was, with nothing of the import's beside it.
TEST_F(ToolTest, FaultsOfCollectorFilesNameTheirPlace)
{
    struct Case {
        const char* what;
        const char* name; // of the input
        // A text with NUL bytes has to be built with its length, as a plain literal would end at
        // the first one. The UTF-16 case counts 30: 2 for the mark, 16 for 'identity', 2 for the
        // line end, 6 for 'CD ', 2 for the surrogate and 2 for the last line end.
        std::string input;
        std::string args;
        // 1 where the input cannot be imported, 2 where the command line is refused. The latter
        // comes first: --delimiter with an empty in.tsv gives 2, not the fault of an empty file.
        int status;
        // Without the 'melodrion-tool: ' before it and the line end after it, which the comparison
        // adds.
        std::string err;
    };
    const std::string good = "CD 1,Bach,,,,\r\n";
    const Case cases[] = {
        {"a byte Windows-1253 leaves undefined", "in.csv", Header + good + "CD 2,Bach,Mass \xAA in B,,,\r\n",
         "--encoding windows-1253 in.csv", 1,
         "in.csv: row 2 (line 3), column title: a byte that is not Windows-1253 (character 6 of the value)"},
        {"a lone surrogate in UTF-16", "in.tsv",
         std::string("\xFF\xFEi\0d\0e\0n\0t\0i\0t\0y\0\n\0C\0D\0 \0\x00\xD8\n\0", 30),
         "--columns identity=identity in.tsv", 1,
         "in.tsv: row 1 (line 2), column identity: a byte that is not UTF-16 (character 4 of the value)"},
        {"UTF-16 without its mark", "in.csv", std::string("i\0d\0", 4), "--encoding utf-16 in.csv", 1,
         "in.csv: UTF-16 without a byte-order mark at its start (which of its two byte orders it is cannot be told)"},
        {"a NUL byte", "in.csv", Header + good + std::string("CD 2,Ba\0ch,,,,\r\n", 16), "in.csv", 1,
         "in.csv: row 2 (line 3), column composer: a NUL byte (character 3 of the value)"},
        {"a NUL byte in JSON", "in.json",
         "[{\"identity\":\"CD\\u0000\",\"composer\":\"\",\"title\":\"\",\"orchestra\":\"\",\"soloists\":\"\",\"cover\":\"\"}]",
         "in.json", 1, "in.json: row 1, column identity: a NUL byte (character 3 of the value)"},
        {"a JSON Lines line that is no object", "in.jsonl",
         "{\"identity\":\"a\",\"composer\":\"\",\"title\":\"\",\"orchestra\":\"\",\"soloists\":\"\",\"cover\":\"\"}\n[1]\n",
         "in.jsonl", 1, "in.jsonl: row 2 (line 2): an array where an object was awaited"},
        {"a JSON Lines syntax fault", "in.jsonl", "\n{\"identity\":\"a\" \"composer\":\"\"}\n", "in.jsonl", 1,
         "in.jsonl: row 1 (line 2): parse error at column 26: syntax error while parsing object - unexpected string "
         "literal; expected '}'"},
        {"JSON Lines without a key", "in.jsonl", "{\"identity\":\"a\"}\n", "in.jsonl", 1,
         "in.jsonl: row 1 (line 1): no keys 'composer', 'title', 'orchestra', 'soloists', 'cover'"},
        {"a used key that is true", "in.json",
         "[{\"identity\":true,\"composer\":\"\",\"title\":\"\",\"orchestra\":\"\",\"soloists\":\"\",\"cover\":\"\"}]",
         "in.json", 1, "in.json: row 1 (line 1): a value that is true or false, not a text"},
        {"a TSV row too long", "in.tsv", "identity\tcomposer\ttitle\torchestra\tsoloists\tcover\nCD\t\t\t\t\t\t\n",
         "in.tsv", 1, "in.tsv: row 1 (line 2) has 7 values; the header row has 6 columns"},
        {"an empty file", "in.csv", "", "in.csv", 1, "in.csv: empty: no header row"},
        {"blank lines only", "in.csv", "\r\n\r\n  \r\n", "in.csv", 1, "in.csv: empty: no header row"},
        {"a sep= line alone", "in.csv", "sep=;\r\n", "in.csv", 1, "in.csv: empty: no header row"},
        {"an empty JSON file", "in.json", "\n", "--replace in.json", 1, "in.json: empty: no rows"},
        {"an empty JSON array, replacing", "in.json", "[]", "--replace in.json", 1,
         "in.json: no entries to import; --replace would leave Melodrion.dat without entries (give --allow-empty to "
         "empty it)"},
        {"empty standard input, replacing", "in.csv", "", "--replace --format csv - < /dev/null", 1,
         "standard input: empty: no header row"},
        {"a header row of one column", "in.csv", "identity:composer:title\r\nCD 1:Bach:Mass\r\n", "in.csv", 1,
         "in.csv: the header row has no columns 'identity', 'composer', 'title', 'orchestra', 'soloists', 'cover' "
         "(its columns were taken to be separated by ','; --delimiter names another)"},
        {"the wrong delimiter named", "in.csv", "identity;composer;title;orchestra;soloists;cover\r\n",
         "--delimiter , in.csv", 1,
         "in.csv: the header row has no columns 'identity', 'composer', 'title', 'orchestra', 'soloists', 'cover' "
         "(its columns were taken to be separated by ','; --delimiter names another)"},
        {"a lossy import, strict", "in.csv", Header + good + "CD 2,Dvořák," + std::string(61, 'x') + ",,,\r\n\r\nCD 3,,,,,\r\n",
         "--strict in.csv", 1,
         "in.csv: 1 value cut; 2 characters not in the code page; 1 empty row passed over; with --strict nothing "
         "was imported"},
        {"a delimiter for TSV", "in.tsv", "", "--delimiter ';' in.tsv", 2,
         "--delimiter: only a CSV has a delimiter to name (TSV is separated by tabs)"},
        {"an unknown delimiter", "in.csv", Header, "--delimiter : in.csv", 2, "--delimiter: ':' is none of , ; tab |"},
        {"an unknown encoding", "in.csv", Header, "--encoding ebcdic in.csv", 2,
         "--encoding: 'ebcdic' is none of utf-8, utf-16, windows-1253, windows-1252, latin-1"},
        {"a key without --skip-duplicates", "in.csv", Header, "--key identity in.csv", 2,
         "--key goes with --skip-duplicates"},
        {"an unknown key field", "in.csv", Header, "--skip-duplicates --key label in.csv", 2,
         "--key: 'label' is not a field (identity, composer, title, orchestra, soloists, cover)"},
        {"an unknown preset", "in.csv", Header, "--from itunes in.csv", 2,
         "--from: itunes not in {discogs,tellico} (see melodrion-tool --help)"},
        {"an empty joined column", "in.csv", Header, "--columns identity=Label+ in.csv", 2,
         "--columns: 'identity=Label+' names an empty column"},
    };
    // Not empty, so that a refused --replace that had emptied the file would be noticed as surely
    // as an appended entry.
    const std::string before = entryOf({"CD 0", "Old"}) + entryOf({"CD 00", "Older"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, so that one failure does not spoil the cases after it.
        writeFile("Melodrion.dat", before);
        writeFile(c.name, c.input);
        // Taken once the input is written, so the list after the run may differ only by what the
        // tool itself left or removed.
        const auto namesBefore = names();
        auto r = tool("import " + c.args);
        EXPECT_EQ(r.status, c.status);
        // The whole of standard error is compared, so a second message beside the expected one
        // fails too.
        EXPECT_EQ(r.err, "melodrion-tool: " + c.err + "\n");
        EXPECT_TRUE(readFile("Melodrion.dat") == before);
        EXPECT_EQ(names(), namesBefore);
        // Input names differ between cases, so the next write would not always replace this file.
        std::filesystem::remove(path(c.name));
    }
}
