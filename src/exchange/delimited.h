#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace melodrion::exchange {

// Rows of values separated by commas (CSV after RFC 4180) or tabs (TSV, the same rules with a
// tab): a value that holds the separator, a quote, a carriage return or a line feed is put in
// quotes, with its quotes doubled; rows end in CR LF.

// Appends one value (code-page text, written as UTF-8) with its quoting.
void appendDelimitedValue(std::string& out, std::string_view cp1253, char separator);
// Appends one value that is UTF-8 already (the header's names).
void appendDelimitedUtf8(std::string& out, std::string_view utf8, char separator);

// Reads such rows from UTF-8 text held whole in memory. Rows may end in CR LF or LF; quoted values
// may hold line breaks; an empty line is no row. A quote inside an unquoted value is taken as it
// stands; a quoted value must be followed by the separator or the row's end.
class DelimitedReader {
public:
    // `whole`: the text is a file's whole text, which may begin with a byte-order mark; a part of
    // one (from a row's start) is read as it stands.
    DelimitedReader(std::string_view text, char separator, bool whole = true);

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

    // Longer values are refused, so that a quote left open cannot take in the rest of a large file.
    static constexpr std::size_t MaxValueBytes = 1 << 20;

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    char m_separator;
    std::int64_t m_line = 1, m_rowLine = 0;
};

} // namespace melodrion::exchange
