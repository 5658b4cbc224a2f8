#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace melodrion::exchange {

// Rows of values separated by commas (CSV after RFC 4180, or with another separator such as the
// semicolon of spreadsheets in many European locales): a value that holds the separator, a quote,
// a carriage return or a line feed is put in quotes, with its quotes doubled; rows end in CR LF.
// TSV is as IANA registers it: values between tabs, no quoting; a tab, line feed, carriage return
// or backslash inside a value is written as \t, \n, \r or \\.

// Appends one value (code-page text, written as UTF-8) with its quoting.
void appendDelimitedValue(std::string& out, std::string_view cp1253, char separator);
// Appends one value that is UTF-8 already (the header's names).
void appendDelimitedUtf8(std::string& out, std::string_view utf8, char separator);
// Appends one TSV value (code-page text, written as UTF-8) with its escapes.
void appendTsvValue(std::string& out, std::string_view cp1253);

// How the rows of one input are laid out.
struct Dialect {
    char separator = ',';
    bool quoting = true;  // false: TSV, without quotes
    char lineEnd = '\n'; // '\r' for a text whose lines end in a carriage return alone
    bool escapes = false; // TSV: \t, \n, \r and \\ stand for a tab, line break or backslash
};

// Reads such rows from UTF-8 text held whole in memory. Rows may end in CR LF or LF (or, with a
// dialect that says so, CR alone); quoted values may hold line breaks; an empty line is no row. A
// quote inside an unquoted value is taken as it stands; a quoted value must be followed by the
// separator or the row's end.
class DelimitedReader {
public:
    // `whole`: the text is a file's whole text, which may begin with a byte-order mark; a part of
    // one (from a row's start) is read as it stands.
    DelimitedReader(std::string_view text, char separator, bool whole = true);
    DelimitedReader(std::string_view text, const Dialect& dialect, bool whole = true);

    // Goes on from a place known to begin a row (after a first line that is no row), on its line.
    void startAt(std::size_t position, std::int64_t line)
    {
        m_pos = position;
        m_line = line;
    }

    // The next row's values; false at the end of the text. A syntax fault fails with
    // std::runtime_error naming the line.
    bool next(std::vector<std::string>& values);
    // The same as views into the text; a value that had doubled quotes is put in `unquoted`, which
    // must outlive the views.
    bool next(std::vector<std::string_view>& values, std::deque<std::string>& unquoted);
    // The line (from 1) on which the row last read began.
    std::int64_t line() const { return m_rowLine; }
    // How far into the text the reader has come, and the line it has come to.
    std::size_t position() const { return m_pos; }
    std::int64_t currentLine() const { return m_line; }
    // The empty lines passed over between rows (not the end of the text).
    std::int64_t emptyLines() const { return m_emptyLines; }
    // Those at the end of the text, not counted above (the text may be a part of a longer one).
    std::int64_t trailingEmptyLines() const { return m_trailingEmptyLines; }
    // Carriage returns alone at the very end of a text whose lines end in line feeds, read as the
    // last line's end instead of being kept in its last value.
    std::int64_t loneCarriageReturns() const { return m_loneCarriageReturns; }

    // Longer values are refused, so that a quote left open cannot take in the rest of a large file.
    static constexpr std::size_t MaxValueBytes = 1 << 20;

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    char m_separator;
    bool m_quoting = true;
    bool m_escapes = false;
    char m_lineEnd = '\n';
    std::int64_t m_line = 1, m_rowLine = 0, m_emptyLines = 0, m_trailingEmptyLines = 0, m_loneCarriageReturns = 0;
};

} // namespace melodrion::exchange
