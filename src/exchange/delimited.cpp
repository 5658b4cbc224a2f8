/*
 * Writes single values with the quotes or escapes their format needs, and reads rows back from a
 * text held in memory. A reader keeps its place and line between calls: next() passes over empty
 * lines, then takes values until the row ends, and hands them out as views into the text. A value
 * with doubled quotes, or with a backslash where escapes are read, is built anew in the caller's
 * deque instead. The next() that returns strings wraps the one with views and copies its result.
 */
#include "delimited.h"

#include "text.h"

#include <algorithm>
#include <cstring>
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
    // Each piece ends with the quote just found, and a second quote follows it: a"b goes out as
    // a"" and then b, between the outer quotes.
    for (std::size_t q = text.find('"'); q != std::string_view::npos; q = text.find('"', from)) {
        append(out, text.substr(from, q + 1 - from));
        out += '"';
        from = q + 1;
    }
    append(out, text.substr(from));
    out += '"';
}

// Where an unquoted value ends: at the next separator or line end, looked for eight bytes at a time.
std::size_t endOfUnquoted(const char* s, std::size_t pos, std::size_t n, char sep, char eol)
{
    constexpr std::uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    const std::uint64_t seps = Ones * static_cast<unsigned char>(sep), feeds = Ones * static_cast<unsigned char>(eol);
    while (pos + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, s + pos, 8);
        const std::uint64_t a = w ^ seps, b = w ^ feeds;
        // A byte of a or b is zero where w holds the separator or a line end; the lowest such
        // byte is found exactly.
        const std::uint64_t hit = (((a - Ones) & ~a) | ((b - Ones) & ~b)) & Highs;
        // The mark sits in the top bit of its byte, and on a little-endian machine the first byte
        // in memory is the lowest: a separator at offset 3 sets bit 31, and 31 / 8 gives 3.
        if (hit)
            return pos + static_cast<std::size_t>(__builtin_ctzll(hit) / 8);
        pos += 8;
    }
    while (pos < n && s[pos] != sep && s[pos] != eol)
        ++pos;
    return pos;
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

void appendTsvValue(std::string& out, std::string_view cp1253)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i < cp1253.size(); ++i) {
        const char c = cp1253[i];
        // The backslash is escaped as well, so that a value holding a backslash and an n is not
        // read back as a line feed.
        const char* escape = c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\\' ? "\\\\" : nullptr;
        if (!escape)
            continue;
        appendUtf8(out, cp1253.substr(from, i - from));
        out += escape;
        from = i + 1;
    }
    appendUtf8(out, cp1253.substr(from));
}

DelimitedReader::DelimitedReader(std::string_view text, char separator, bool whole)
    : DelimitedReader(text, Dialect{separator, true, '\n'}, whole)
{
}

DelimitedReader::DelimitedReader(std::string_view text, const Dialect& dialect, bool whole)
    : m_text(text), m_separator(dialect.separator), m_quoting(dialect.quoting), m_escapes(dialect.escapes),
      m_lineEnd(dialect.lineEnd)
{
    if (whole && m_text.substr(0, 3) == "\xEF\xBB\xBF") // the byte-order mark some spreadsheets begin with
        m_pos = 3;
}

bool DelimitedReader::next(std::vector<std::string>& values)
{
    std::vector<std::string_view> views;
    std::deque<std::string> unquoted;
    if (!next(views, unquoted))
        return false;
    // The copies are made while `unquoted` still lives, since some views may point into it.
    values.assign(views.begin(), views.end());
    return true;
}

bool DelimitedReader::next(std::vector<std::string_view>& values, std::deque<std::string>& unquoted)
{
    const char* const s = m_text.data();
    const std::size_t n = m_text.size();
    const char eol = m_lineEnd;
    // The length of the line end at p, or 0: LF or CR LF, or with CR line ends CR (and CR LF).
    auto lineEndAt = [&](std::size_t p) -> std::size_t {
        if (p >= n)
            return 0;
        if (s[p] == eol)
            return eol == '\r' && p + 1 < n && s[p + 1] == '\n' ? 2 : 1;
        if (s[p] == '\r' && p + 1 == n) // a last line ended by a carriage return alone
            return 1;
        return s[p] == '\r' && p + 1 < n && s[p + 1] == '\n' ? 2 : 0;
    };
    // Empty lines are no rows.
    for (std::size_t e; (e = lineEndAt(m_pos)) != 0;) {
        m_pos += e;
        ++m_line;
        ++(m_pos < n ? m_emptyLines : m_trailingEmptyLines);
    }
    values.clear();
    if (m_pos >= n)
        return false;
    m_rowLine = m_line;
    const char sep = m_separator;
    for (;;) {
        if (m_quoting && m_pos < n && s[m_pos] == '"') {
            const std::int64_t opened = m_line;
            const std::size_t start = ++m_pos;
            std::string* copy = nullptr; // made at the first doubled quote
            std::size_t from = start;
            for (;;) {
                const void* q = std::memchr(s + m_pos, '"', n - m_pos);
                const std::size_t at = q ? static_cast<std::size_t>(static_cast<const char*>(q) - s) : n;
                // Line ends inside the quotes are counted up to the quote found, so that later
                // rows and faults get the right line.
                for (const char* p = s + m_pos; (p = static_cast<const char*>(std::memchr(p, eol, at - (p - s))));)
                    ++m_line, ++p;
                // Tested before the missing quote, so a quote left open in a long text is told as
                // too long a value, and as not closed when at most 1 MiB follows it.
                if (at - start > MaxValueBytes)
                    throw syntaxError(opened, "a value longer than 1 MiB (a quote left open?)");
                if (at >= n)
                    throw syntaxError(opened, "a quoted value is not closed");
                m_pos = at + 1;
                if (m_pos < n && s[m_pos] == '"') { // a doubled quote stands for one
                    if (!copy)
                        copy = &unquoted.emplace_back();
                    // Copies up to and including the first quote of the pair and goes on after the
                    // second. For "a""b" with its outer quotes at 0 and 5, a" is taken at 2, from
                    // becomes 4, and the closing quote adds b.
                    copy->append(s + from, at + 1 - from);
                    from = ++m_pos;
                    continue;
                }
                if (copy) {
                    copy->append(s + from, at - from);
                    values.emplace_back(*copy);
                } else {
                    values.emplace_back(s + start, at - start);
                }
                break;
            }
            if (m_pos < n && s[m_pos] != sep && lineEndAt(m_pos) == 0)
                throw syntaxError(m_line, "text after the closing quote of a value");
            if (m_pos + 1 == n && s[m_pos] == '\r' && eol == '\n')
                ++m_loneCarriageReturns;
        } else {
            const std::size_t from = m_pos;
            m_pos = endOfUnquoted(s, m_pos, n, sep, eol);
            std::size_t to = m_pos;
            // The search stops at the line feed, so the carriage return of a CR LF is still in the
            // value and is taken off here; with LF line ends, one further in stays.
            if (to < n && s[to] == '\n' && to > from && s[to - 1] == '\r') {
                --to;
            } else if (to == n && to > from && s[to - 1] == '\r' && eol == '\n') {
                --to;
                ++m_loneCarriageReturns;
            }
            if (to - from > MaxValueBytes)
                throw syntaxError(m_line, "a value longer than 1 MiB");
            const std::string_view value(s + from, to - from);
            if (m_escapes && value.find('\\') != std::string_view::npos) {
                // A deque keeps its elements in place as it grows at the end, so the views of
                // earlier values stay good.
                std::string& plain = unquoted.emplace_back();
                for (std::size_t i = 0; i < value.size(); ++i) {
                    const char c = value[i];
                    const char next = i + 1 < value.size() ? value[i + 1] : '\0';
                    const char meant = next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next == '\\' ? '\\' : '\0';
                    // Taking both characters at once keeps an escaped backslash from starting
                    // another escape: \\n gives a backslash and an n. A backslash before another
                    // character, or at the end, stays as it is.
                    if (c == '\\' && meant) {
                        plain += meant;
                        ++i;
                    } else {
                        plain += c;
                    }
                }
                values.emplace_back(plain);
            } else {
                values.emplace_back(value);
            }
        }
        if (m_pos >= n)
            break;
        if (s[m_pos] == sep) {
            ++m_pos;
            if (m_pos >= n) { // a separator at the very end: one more, empty value
                values.emplace_back();
                break;
            }
            continue;
        }
        // the row's end
        m_pos += std::max<std::size_t>(lineEndAt(m_pos), 1);
        // A last row without a line end has left the loop above, so its line is not counted as
        // ended.
        ++m_line;
        break;
    }
    return true;
}

} // namespace melodrion::exchange
