#include "delimited.h"

#include "text.h"

#include <stdexcept>

namespace melodrion::exchange {

namespace {

bool needsQuotes(std::string_view text, char separator)
{
    for (char c : text)
        if (c == separator || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

template <typename Append>
void appendQuoted(std::string& out, std::string_view text, char separator, Append append)
{
    if (!needsQuotes(text, separator)) {
        append(out, text);
        return;
    }
    out += '"';
    std::size_t from = 0;
    for (std::size_t q = text.find('"'); q != std::string_view::npos; q = text.find('"', from)) {
        append(out, text.substr(from, q + 1 - from));
        out += '"';
        from = q + 1;
    }
    append(out, text.substr(from));
    out += '"';
}

std::runtime_error syntaxError(std::int64_t line, const std::string& what)
{
    return std::runtime_error("line " + std::to_string(line) + ": " + what);
}

} // namespace

void appendDelimitedValue(std::string& out, std::string_view cp1253, char separator)
{
    appendQuoted(out, cp1253, separator, [](std::string& o, std::string_view t) { appendUtf8(o, t); });
}

void appendDelimitedUtf8(std::string& out, std::string_view utf8, char separator)
{
    appendQuoted(out, utf8, separator, [](std::string& o, std::string_view t) { o.append(t); });
}

DelimitedReader::DelimitedReader(std::string_view text, char separator) : m_text(text), m_separator(separator)
{
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") // the byte-order mark some spreadsheets begin with
        m_pos = 3;
}

bool DelimitedReader::next(std::vector<std::string>& values)
{
    const char* const s = m_text.data();
    const std::size_t n = m_text.size();
    // Empty lines are no rows.
    while (m_pos < n && (s[m_pos] == '\n' || (s[m_pos] == '\r' && m_pos + 1 < n && s[m_pos + 1] == '\n'))) {
        m_pos += s[m_pos] == '\r' ? 2 : 1;
        ++m_line;
    }
    if (m_pos >= n)
        return false;
    m_rowLine = m_line;
    std::size_t count = 0;
    for (;;) {
        if (count == values.size())
            values.emplace_back();
        std::string& v = values[count++];
        v.clear();
        if (m_pos < n && s[m_pos] == '"') {
            const std::int64_t opened = m_line;
            ++m_pos;
            for (;;) {
                std::size_t from = m_pos;
                while (m_pos < n && s[m_pos] != '"') {
                    if (s[m_pos] == '\n')
                        ++m_line;
                    ++m_pos;
                }
                v.append(s + from, m_pos - from);
                if (v.size() > MaxValueBytes)
                    throw syntaxError(opened, "a value longer than 1 MiB (a quote left open?)");
                if (m_pos >= n)
                    throw syntaxError(opened, "a quoted value is not closed");
                ++m_pos; // the quote
                if (m_pos < n && s[m_pos] == '"') {
                    v += '"';
                    ++m_pos;
                    continue;
                }
                break;
            }
            if (m_pos < n && s[m_pos] != m_separator && s[m_pos] != '\n' &&
                !(s[m_pos] == '\r' && m_pos + 1 < n && s[m_pos + 1] == '\n'))
                throw syntaxError(m_line, "text after the closing quote of a value");
        } else {
            std::size_t from = m_pos;
            while (m_pos < n && s[m_pos] != m_separator && s[m_pos] != '\n')
                ++m_pos;
            std::size_t to = m_pos;
            if (to < n && s[to] == '\n' && to > from && s[to - 1] == '\r')
                --to;
            if (to - from > MaxValueBytes)
                throw syntaxError(m_line, "a value longer than 1 MiB");
            v.assign(s + from, to - from);
        }
        if (m_pos >= n)
            break;
        if (s[m_pos] == m_separator) {
            ++m_pos;
            if (m_pos >= n) { // a separator at the very end: one more, empty value
                if (count == values.size())
                    values.emplace_back();
                values[count++].clear();
                break;
            }
            continue;
        }
        // the row's end: LF or CR LF
        m_pos += s[m_pos] == '\r' ? 2 : 1;
        ++m_line;
        break;
    }
    values.resize(count);
    return true;
}

} // namespace melodrion::exchange
