#include "exchange/delimited.h"
#include "framework/codepage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace melodrion;
using namespace melodrion::exchange;

namespace {

std::vector<std::vector<std::string>> readAll(const std::string& text, char sep = ',')
{
    DelimitedReader r(text, sep);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> values;
    while (r.next(values))
        rows.push_back(values);
    return rows;
}

std::string written(const std::vector<std::string>& utf8Values, char sep)
{
    std::string out;
    for (std::size_t i = 0; i < utf8Values.size(); ++i) {
        if (i)
            out += sep;
        appendDelimitedValue(out, codepage::fromUtf8(utf8Values[i]), sep);
    }
    return out + "\r\n";
}

} // namespace

// One value per row: how it is written, and that reading it back gives the value again.
TEST(DelimitedRows, EdgeValuesAreWrittenAfterTheRulesAndReadBack)
{
    struct Case {
        std::string value;
        std::string csv; // the value as written in CSV
        std::string tsv; // and in TSV
    };
    const Case cases[] = {
        {"", "", ""},
        {"Bach", "Bach", "Bach"},
        {"Bach, Johann Sebastian", "\"Bach, Johann Sebastian\"", "Bach, Johann Sebastian"},
        {"Symphony \"Eroica\"", "\"Symphony \"\"Eroica\"\"\"", "\"Symphony \"\"Eroica\"\"\""},
        {"\"", "\"\"\"\"", "\"\"\"\""},
        {"\"\"", "\"\"\"\"\"\"", "\"\"\"\"\"\""},
        {"Gould\r\nGlenn", "\"Gould\r\nGlenn\"", "\"Gould\r\nGlenn\""},
        {"line\nfeed", "\"line\nfeed\"", "\"line\nfeed\""},
        {"ends in CR\r", "\"ends in CR\r\"", "\"ends in CR\r\""},
        {"  two leading blanks", "  two leading blanks", "  two leading blanks"},
        {"tab\there", "tab\there", "\"tab\there\""},
        {",", "\",\"", ","},
        {"Θεοδωράκης, Μίκης", "\"Θεοδωράκης, Μίκης\"", "Θεοδωράκης, Μίκης"},
        {"undefined \xEF\x9E\xAA byte", "undefined \xEF\x9E\xAA byte", "undefined \xEF\x9E\xAA byte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written({c.value}, ','), c.csv + "\r\n") << c.value;
        EXPECT_EQ(written({c.value}, '\t'), c.tsv + "\r\n") << c.value;
        for (char sep : {',', '\t'}) {
            const std::string row = written({"1", c.value, "x"}, sep);
            const auto rows = readAll(row, sep);
            ASSERT_EQ(rows.size(), 1u) << c.value;
            EXPECT_EQ(rows[0], (std::vector<std::string>{"1", c.value, "x"})) << c.value << " sep " << int(sep);
        }
    }
}

TEST(DelimitedRows, ReaderTakesTheRowEndsAndOddsOfOtherPrograms)
{
    using Rows = std::vector<std::vector<std::string>>;
    const std::pair<std::string, Rows> cases[] = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},                       // LF ends, no end on the last row
        {"\xEF\xBB\xBF" "a,b\n", {{"a", "b"}}},                      // a byte-order mark
        {"a,b\n\n\r\nc,d\n", {{"a", "b"}, {"c", "d"}}},               // empty lines are no rows
        {"a,\n", {{"a", ""}}},
        {"a,", {{"a", ""}}},
        {",,\n", {{"", "", ""}}},
        {"a\"b,c\n", {{"a\"b", "c"}}},                                // a quote inside an unquoted value
        {"\"a\nb\",\"c\"\"\"\r\nd,e", {{"a\nb", "c\""}, {"d", "e"}}},
        {"\"\",x\n", {{"", "x"}}},
        {"a\rb,c\n", {{"a\rb", "c"}}},                                // a lone CR is part of the value
        {"", {}},
    };
    for (const auto& [text, rows] : cases)
        EXPECT_EQ(readAll(text), rows) << text;
}

TEST(DelimitedRows, SyntaxFaultsNameTheirLine)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a,b\n\"open,c\n", "line 2: a quoted value is not closed"},
        {"a,b\n\n\"x\"y,c\n", "line 3: text after the closing quote of a value"},
        {"\"a\nb\"c\n", "line 2: text after the closing quote of a value"},
        {"\"" + std::string(DelimitedReader::MaxValueBytes + 10, 'x') + "\"\n", "line 1: a value longer than 1 MiB"},
    };
    for (const auto& [text, message] : cases) {
        try {
            readAll(text);
            ADD_FAILURE() << "no fault for " << text.substr(0, 40);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message) << text.substr(0, 40);
        }
    }
}

// Other layouts: semicolons, a carriage return alone ending the rows (inside quotes it is part of
// the value, and counts a line), TSV without quoting and with its escapes; the empty lines between
// rows are counted, a blank line at the very end is not.
TEST(DelimitedRows, OtherDialectsAreReadAsTheyAreWritten)
{
    using Rows = std::vector<std::vector<std::string>>;
    const Dialect semicolon{';', true, '\n'}, oldMac{',', true, '\r'}, tsv{'\t', false, '\n'},
        escaped{'\t', false, '\n', true};
    const struct {
        Dialect dialect;
        std::string text;
        Rows rows;
        std::int64_t emptyLines, lastLine;
    } cases[] = {
        {semicolon, "a;\"b;c\";d,e\r\n", {{"a", "b;c", "d,e"}}, 0, 1},
        {oldMac, "a,b\rc,\"d\re\"\r\rf,g\r\r", {{"a", "b"}, {"c", "d\re"}, {"f", "g"}}, 1, 5},
        {oldMac, "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, 0, 2},
        {tsv, "\"a\tb\"c\t\"\n", {{"\"a", "b\"c", "\""}}, 0, 1},
        {escaped, "a\\tb\tc\\nd\\\\n\\r\te\\x\\\n", {{"a\tb", "c\nd\\n\r", "e\\x\\"}}, 0, 1},
        {tsv, "a\\tb\tc\\nd\\\\n\\r\te\\x\\\n", {{"a\\tb", "c\\nd\\\\n\\r", "e\\x\\"}}, 0, 1},
        // A last line ended by a carriage return alone keeps no carriage return.
        {semicolon, "a;b\r\nc;d\r", {{"a", "b"}, {"c", "d"}}, 0, 2},
        {semicolon, "a;b\r\nc;\"d\"\r", {{"a", "b"}, {"c", "d"}}, 0, 2},
        {tsv, "a\tb\n\n\nc\td\n\n", {{"a", "b"}, {"c", "d"}}, 2, 4},
    };
    for (const auto& c : cases) {
        DelimitedReader r(c.text, c.dialect);
        Rows rows;
        std::vector<std::string> values;
        while (r.next(values))
            rows.push_back(values);
        EXPECT_EQ(rows, c.rows) << c.text;
        EXPECT_EQ(r.emptyLines(), c.emptyLines) << c.text;
        EXPECT_EQ(r.line(), c.lastLine) << c.text;
    }
}

// A TSV value goes out with its escapes and comes back the same.
TEST(DelimitedRows, TsvEscapesGoBothWays)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"tab\there", "tab\\there"},
        {"Gould\r\nGlenn", "Gould\\r\\nGlenn"},
        {"back\\slash", "back\\\\slash"},
        {"\"quoted\", as it is", "\"quoted\", as it is"},
        {"Θεοδωράκης\t", "Θεοδωράκης\\t"},
    };
    for (const auto& [value, written] : cases) {
        std::string out;
        appendTsvValue(out, codepage::fromUtf8(value));
        EXPECT_EQ(out, written) << value;
        const std::string row = out + "\tx\n";
        DelimitedReader r(row, Dialect{'\t', false, '\n', true});
        std::vector<std::string> values;
        ASSERT_TRUE(r.next(values));
        EXPECT_EQ(values, (std::vector<std::string>{value, "x"})) << value;
        // Without the escapes asked for, a backslash is a backslash, as a spreadsheet means it.
        DelimitedReader plain(row, Dialect{'\t', false, '\n'});
        ASSERT_TRUE(plain.next(values));
        EXPECT_EQ(values, (std::vector<std::string>{codepage::toUtf8(codepage::fromUtf8(out)), "x"})) << value;
    }
}
