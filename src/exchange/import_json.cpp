#include "import_json.h"

#include "import_convert.h"
#include "ordered_work.h"
#include "text.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include <cstring>
#include <optional>
#include <vector>

namespace melodrion::exchange {

namespace {

using Report = std::function<void(const std::string&)>;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The line (from 1) on which element `k` (from 1) of a text's top-level array begins, found by
// passing strings and counting brackets; 0 when the text holds no such element.
std::int64_t lineOfElement(std::string_view t, std::int64_t k)
{
    std::int64_t line = 1, element = 0;
    int depth = 0;
    bool awaiting = false; // at depth 1, after '[' or ',': the next sign begins an element
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\n') {
            ++line;
            continue;
        }
        if (isBlank(c))
            continue;
        if (depth == 1 && awaiting && c != ']') {
            awaiting = false;
            if (++element == k)
                return line;
        }
        if (c == '"') {
            for (++i; i < t.size() && t[i] != '"'; ++i) {
                if (t[i] == '\\')
                    ++i;
                else if (t[i] == '\n')
                    ++line;
            }
        } else if (c == '[' || c == '{') {
            if (++depth == 1)
                awaiting = true;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 1) {
            awaiting = true;
        }
    }
    return 0;
}

// Takes the array of objects as the parser meets it, one object at a time, so that memory stays
// that of one row. Each object becomes a record handed to `take`.
class JsonRows {
public:
    using json = nlohmann::json;

    JsonRows(const InputText& in, const ImportOptions& o, std::int64_t firstRow,
             std::function<void(const CatalogRecord&, StoreCounts)> take, const Report& report, std::int64_t quietUpTo)
        : m_in(in), m_o(o), m_take(std::move(take)), m_report(report), m_quietUpTo(quietUpTo), m_row(firstRow - 1)
    {
        for (std::size_t f = 0; f < FieldCount; ++f) {
            m_titles[f] = o.columns.title(f);
            m_parts[f].resize(o.columns.names[f].size());
        }
        if (in.encoding() != Encoding::Utf8)
            m_encoding = encodingTitle(in.encoding());
    }

    // The next object is a line of JSON Lines of its own: the given row, on the given line.
    void startLine(std::int64_t row, std::int64_t line)
    {
        m_row = row - 1;
        m_line = line;
        m_depth = 1;
        m_skipping = 0;
        m_rowOfItsOwn = true;
        m_objectSeen = false;
    }

    std::string error;

    bool null() { return scalar(""); }
    bool boolean(bool) { return m_skipping || skipped() ? true : fail("a value that is true or false, not a text"); }
    bool number_integer(json::number_integer_t v) { return scalar(std::to_string(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return scalar(std::to_string(v)); }
    bool number_float(json::number_float_t, const json::string_t& text) { return scalar(text); }
    bool string(json::string_t& v) { return scalar(std::move(v)); }
    bool binary(json::binary_t&) { return m_skipping || skipped() ? true : fail("binary data"); }
    bool start_object(std::size_t)
    {
        if (m_skipping || skipped()) { // a value of a key no field is read from, whatever it is
            ++m_skipping;
            return true;
        }
        if (m_depth != 1)
            return fail(m_depth == 0 ? "an object where an array of objects was awaited" : "an object inside a row");
        ++m_depth;
        ++m_row;
        m_objectSeen = true;
        for (auto& parts : m_parts)
            std::fill(parts.begin(), parts.end(), std::nullopt);
        m_targets.clear();
        return true;
    }
    bool key(json::string_t& k)
    {
        if (m_skipping)
            return true;
        // One key may feed several fields, as one column of a CSV may, and a field several keys.
        m_targets.clear();
        for (std::size_t f = 0; f < FieldCount; ++f)
            for (std::size_t p = 0; p < m_o.columns.names[f].size(); ++p)
                if (k == m_o.columns.names[f][p])
                    m_targets.emplace_back(f, p);
        return true;
    }
    bool end_object()
    {
        if (m_skipping) {
            --m_skipping;
            return true;
        }
        --m_depth;
        std::vector<std::string> missing;
        for (std::size_t f = 0; f < FieldCount; ++f)
            if (m_o.columns.required[f])
                for (std::size_t p = 0; p < m_parts[f].size(); ++p)
                    if (!m_parts[f][p])
                        missing.push_back(m_o.columns.names[f][p]);
        if (!missing.empty())
            return fail(missingNames(missing, "key"));
        CatalogRecord record;
        StoreCounts counts;
        const Report tell = [&](const std::string& line) {
            if (m_row > m_quietUpTo)
                m_report(line);
        };
        try {
            std::string joined;
            for (std::size_t f = 0; f < FieldCount; ++f) {
                const auto& parts = m_parts[f];
                std::string_view value;
                if (parts.size() == 1 && m_o.columns.prefix[f].empty()) {
                    if (parts[0])
                        value = *parts[0];
                } else {
                    joined.clear();
                    for (const auto& part : parts)
                        if (part && !part->empty()) {
                            if (!joined.empty())
                                joined += ' ';
                            joined += *part;
                        }
                    if (!joined.empty())
                        joined.insert(0, m_o.columns.prefix[f]);
                    value = joined;
                }
                const ValuePlace place{m_in.name(), m_row, m_line, m_titles[f], m_encoding};
                counts += storeValue(record, static_cast<Field>(f), value, place, tell);
            }
        } catch (const ImportError& e) {
            error = e.what();
            return false;
        }
        m_take(record, counts);
        return true;
    }
    bool start_array(std::size_t)
    {
        if (m_skipping || skipped()) {
            ++m_skipping;
            return true;
        }
        if (m_depth != 0)
            return fail(m_depth == 1 ? "an array where an object was awaited" : "an array inside a row");
        ++m_depth;
        return true;
    }
    bool end_array()
    {
        if (m_skipping) {
            --m_skipping;
            return true;
        }
        --m_depth;
        return true;
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e)
    {
        // A number too large for a double is no fault in a value that is passed over: the parser
        // stops at it all the same, so the caller reads the text again with the number put aside.
        if (e.id == 406 && (m_skipping || skipped())) {
            overflowAt = position;
            overflowToken = token;
        }
        std::string what = printable(e.what());
        if (const std::size_t close = what.find("] "); what.rfind("[json.", 0) == 0 && close != std::string::npos)
            what.erase(0, close + 2);
        if (m_line > 0) { // a line of its own: its column is told, the line is the row's
            if (const std::size_t at = what.find("at line 1, column "); at != std::string::npos)
                what.replace(at, 18, "at column ");
            error = m_in.name() + ": " + rowText() + ": " + what;
            return false;
        }
        error = m_in.name() + ": " + (m_depth >= 2 ? rowText() + ": " : std::string()) + what;
        return false;
    }

    // The text parsed is the input's whole text, whose lines a fault can name (a piece's fault is
    // only a sign to read the text in one go).
    bool linesOfElements = false;
    std::size_t overflowAt = 0; // where the parser stopped at a number passed over, else 0
    std::string overflowToken;

private:
    // Whether the value now met belongs to a key no field is read from.
    bool skipped() const { return m_depth == 2 && m_targets.empty(); }
    std::string rowText() const { return rowText(m_row); }
    std::string rowText(std::int64_t row) const
    {
        const std::int64_t line = m_line > 0 ? m_line : linesOfElements ? lineOfElement(m_in.text(), row) : 0;
        return line > 0 ? "row " + std::to_string(row) + " (line " + std::to_string(line) + ")"
                        : "row " + std::to_string(row);
    }
    bool scalar(std::string v)
    {
        if (m_skipping)
            return true;
        if (m_depth == 1 && !m_rowOfItsOwn) { // an element of the array that is no object
            error = m_in.name() + ": " + rowText(m_row + 1) + ": a value where an object was awaited";
            return false;
        }
        if (m_depth != 2)
            return fail(m_depth == 0 ? "a single value where an array of objects was awaited"
                                     : "a value where an object was awaited");
        for (std::size_t i = 0; i < m_targets.size(); ++i) {
            const auto [f, p] = m_targets[i];
            if (i + 1 == m_targets.size())
                m_parts[f][p] = std::move(v);
            else
                m_parts[f][p] = v;
        }
        return true;
    }
    bool fail(const std::string& what)
    {
        if (m_rowOfItsOwn && !m_objectSeen) { // a line that holds no object is a row all the same
            ++m_row;
            m_objectSeen = true;
        }
        error = m_in.name() + ": " + (m_row > 0 ? rowText() + ": " : std::string()) + what;
        return false;
    }

    const InputText& m_in;
    const ImportOptions& m_o;
    std::function<void(const CatalogRecord&, StoreCounts)> m_take;
    Report m_report; // held, not referred to: a piece's reports go to a function made for that piece alone
    std::int64_t m_quietUpTo;
    int m_depth = 0;
    int m_skipping = 0; // objects and arrays open inside a value that is passed over
    std::int64_t m_row;
    std::int64_t m_line = 0; // JSON Lines: the line of the row
    bool m_rowOfItsOwn = false, m_objectSeen = false;
    const char* m_encoding = nullptr;
    std::array<std::string, FieldCount> m_titles;
    std::vector<std::pair<std::size_t, std::size_t>> m_targets; // the fields (and parts) of the current key
    std::array<std::vector<std::optional<std::string>>, FieldCount> m_parts;
};


struct Piece {
    std::size_t begin = 0, end = 0; // from the first object's '{' to the last one's '}'
    std::int64_t firstRow = 0, rows = 0;
};

// Where the objects of a top-level array end, found without parsing them: strings are passed over
// quote to quote, braces and brackets counted outside them. Pieces are handed out as they are
// found, so that their parsing starts at once; a text laid out otherwise throws ParseInOneGo.
class PieceCutter {
public:
    PieceCutter(std::string_view t, std::int64_t objectsPerPiece) : m_t(t), m_perPiece(objectsPerPiece)
    {
        skipBlanks();
        if (m_i >= m_t.size() || m_t[m_i] != '[')
            throw ParseInOneGo{};
        ++m_i;
        skipBlanks();
        if (m_i < m_t.size() && m_t[m_i] == ']') {
            ++m_i;
            endOfArray();
        }
    }

    // The next piece, or nothing after the last one.
    std::optional<Piece> next()
    {
        if (m_ended)
            return std::nullopt;
        Piece piece;
        while (!m_ended && piece.rows < m_perPiece) {
            const std::size_t start = m_i;
            passObject();
            ++m_row;
            if (piece.rows == 0) {
                piece.begin = start;
                piece.firstRow = m_row;
            }
            piece.end = m_i;
            ++piece.rows;
            skipBlanks();
            if (m_i < m_t.size() && m_t[m_i] == ',') {
                ++m_i;
                skipBlanks();
            } else if (m_i < m_t.size() && m_t[m_i] == ']') {
                ++m_i;
                endOfArray();
            } else {
                throw ParseInOneGo{};
            }
        }
        return piece;
    }

    std::int64_t rows() const { return m_row; }

private:
    void skipBlanks()
    {
        while (m_i < m_t.size() && isBlank(m_t[m_i]))
            ++m_i;
    }
    void endOfArray()
    {
        skipBlanks();
        if (m_i != m_t.size())
            throw ParseInOneGo{};
        m_ended = true;
    }
    void passObject()
    {
        const std::size_t n = m_t.size();
        std::size_t i = m_i;
        if (i >= n || m_t[i] != '{')
            throw ParseInOneGo{};
        int depth = 0;
        while (i < n) {
            const char c = m_t[i];
            if (c == '"') {
                std::size_t j = i + 1;
                for (;;) {
                    const void* q = std::memchr(m_t.data() + j, '"', n - j);
                    if (!q)
                        throw ParseInOneGo{};
                    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(q) - m_t.data());
                    std::size_t backslashes = 0;
                    while (at - backslashes > i + 1 && m_t[at - backslashes - 1] == '\\')
                        ++backslashes;
                    j = at + 1;
                    if (backslashes % 2 == 0)
                        break;
                }
                i = j;
                continue;
            }
            ++i;
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0)
                    break;
            }
        }
        if (depth != 0)
            throw ParseInOneGo{};
        m_i = i;
    }

    std::string_view m_t;
    std::int64_t m_perPiece;
    std::size_t m_i = 0;
    std::int64_t m_row = 0;
    bool m_ended = false;
};

// Where a parse stopped at a number too large in a value passed over, that number is put aside
// in the text (blanks in its place, so that lines and columns stay); false for any other fault.
bool putAsideOverflow(std::string& text, JsonRows& rows)
{
    if (rows.overflowAt == 0 || rows.overflowToken.empty())
        return false;
    const std::size_t at = text.rfind(rows.overflowToken, std::min(rows.overflowAt, text.size()));
    if (at == std::string::npos)
        return false;
    text[at] = '0';
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(at) + 1,
              text.begin() + static_cast<std::ptrdiff_t>(at + rows.overflowToken.size()), ' ');
    rows.overflowAt = 0;
    rows.overflowToken.clear();
    return true;
}

struct PieceRows {
    std::vector<char> entries;
    std::size_t count = 0;
    std::vector<std::string> reports;
    StoreCounts counts;
    std::int64_t lastRow = 0;
    std::size_t end = 0;
    std::int64_t emptyLines = 0;
    std::string failure; // the first faulty row's fault; the rows before it are converted
};

// The rows of a piece read on a worker: converted into the piece's own entries, its reports kept
// for the writer to tell in row order.
JsonRows rowsOfPiece(const InputText& in, const ImportOptions& o, std::int64_t firstRow, PieceRows& r)
{
    return JsonRows(
        in, o, firstRow,
        [&r](const CatalogRecord& record, StoreCounts c) {
            r.entries.insert(r.entries.end(), record.bytes(), record.bytes() + RecordLength);
            ++r.count;
            r.counts += c;
        },
        [&r](const std::string& line) { r.reports.push_back(line); }, 0);
}

// JSON Lines cut into pieces of whole lines, each line's row and line counted.
struct LinePiece {
    std::size_t begin = 0, end = 0;
    std::int64_t firstRow = 1, firstLine = 1;
};

} // namespace

void importJsonInPieces(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                        const Report& report, Progress* progress, std::int64_t& told)
{
    constexpr std::int64_t ObjectsPerPiece = 2048; // the pieces under way, and their entries, are what the import holds // the pieces under way, and their entries, are what the import holds
    const std::string_view text = in.text();
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return; // nothing at all: no entries
    PieceCutter cutter(text, ObjectsPerPiece);

    auto parse = [&](Piece& piece, PieceRows& r) {
        // Each worker keeps its copy's room from piece to piece: memory the allocator hands out anew
        // for every piece grew with the input.
        thread_local std::string array;
        array.clear();
        array.reserve(piece.end - piece.begin + 2);
        array += '[';
        array.append(text.substr(piece.begin, piece.end - piece.begin));
        array += ']';
        r.entries.reserve(static_cast<std::size_t>(piece.rows) * RecordLength);
        for (;;) {
            JsonRows rows = rowsOfPiece(in, o, piece.firstRow, r);
            if (nlohmann::json::sax_parse(array.data(), array.data() + array.size(), &rows))
                break;
            if (!putAsideOverflow(array, rows))
                throw ParseInOneGo{};
            r = PieceRows{};
        }
        r.lastRow = piece.firstRow + piece.rows - 1;
        r.end = piece.end;
    };
    auto write = [&](PieceRows& r) {
        for (const auto& line : r.reports)
            report(line);
        told = r.lastRow;
        takeRows(out, result, r.entries, r.count, r.counts);
        in.release(r.end);
        if (progress)
            progress->done.store(r.lastRow, std::memory_order_relaxed);
    };
    const unsigned workers = exchangeWorkers();
    OrderedWork<Piece, PieceRows> work(workers, workers + 2, parse, write);
    while (const auto piece = cutter.next())
        work.submit(*piece);
    if (progress)
        progress->total = cutter.rows();
    work.finish();
}

void importJsonInOneGo(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                       const Report& report, Progress* progress, std::int64_t told)
{
    const std::string_view text = in.text();
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return; // nothing at all: no entries
    // A number too large in a key passed over stops the parser: the text is read again from a
    // copy with the number put aside, the rows taken before it not taken again.
    std::string copy;
    std::int64_t taken = 0;
    for (;;) {
        std::int64_t seen = 0;
        JsonRows rows(in, o, 1,
                      [&](const CatalogRecord& record, StoreCounts c) {
                          if (++seen <= taken)
                              return;
                          ++taken;
                          const std::size_t leftOut = out.add(record);
                          result.cuts += c.cuts;
                          result.standIns += c.standIns;
                          result.rows += 1 - static_cast<std::int64_t>(leftOut);
                          result.duplicates += static_cast<std::int64_t>(leftOut);
                          if (progress && (result.rows & 4095) == 0)
                              progress->done.store(result.rows, std::memory_order_relaxed);
                      },
                      report, std::max(told, taken));
        rows.linesOfElements = true;
        const std::string_view now = copy.empty() ? text : std::string_view(copy);
        if (nlohmann::json::sax_parse(now.data(), now.data() + now.size(), &rows))
            return;
        if (rows.overflowAt != 0 && copy.empty())
            copy.assign(text);
        if (!putAsideOverflow(copy, rows))
            throw ImportError(rows.error.empty() ? in.name() + ": not an array of objects" : rows.error);
    }
}

} // namespace melodrion::exchange

namespace melodrion::exchange {

void importJsonLines(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                     const Report& report, Progress* progress, std::int64_t& told)
{
    const std::string_view text = in.text();
    if (progress)
        progress->total = static_cast<std::int64_t>(text.size());
    auto parse = [&](LinePiece& piece, PieceRows& r) {
        JsonRows rows = rowsOfPiece(in, o, piece.firstRow, r);
        std::int64_t line = piece.firstLine, row = piece.firstRow;
        for (std::size_t at = piece.begin; at < piece.end; ++line) {
            const void* nl = std::memchr(text.data() + at, '\n', piece.end - at);
            const std::size_t stop = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) : piece.end;
            const std::string_view one = text.substr(at, stop - at);
            at = stop + 1;
            if (one.find_first_not_of(" \t\r") == std::string_view::npos) {
                if (at < text.size())
                    ++r.emptyLines;
                continue;
            }
            rows.startLine(row++, line);
            if (!nlohmann::json::sax_parse(one.data(), one.data() + one.size(), &rows)) {
                // A number too large in a key passed over: the line again, with the number put aside.
                std::string copy(one);
                bool read = false;
                while (putAsideOverflow(copy, rows)) {
                    rows.startLine(row - 1, line);
                    if ((read = nlohmann::json::sax_parse(copy.data(), copy.data() + copy.size(), &rows)))
                        break;
                }
                if (!read) {
                    r.failure = rows.error;
                    break;
                }
            }
        }
        r.end = piece.end;
    };
    auto write = [&](PieceRows& r) {
        for (const auto& line : r.reports)
            report(line);
        if (!r.failure.empty())
            throw ImportError(r.failure); // the rows before it were taken; the import fails whole
        takeRows(out, result, r.entries, r.count, r.counts);
        result.emptyRows += r.emptyLines;
        told += static_cast<std::int64_t>(r.count);
        in.release(r.end);
        if (progress)
            progress->done.store(static_cast<std::int64_t>(r.end), std::memory_order_relaxed);
    };
    const unsigned workers = exchangeWorkers();
    OrderedWork<LinePiece, PieceRows> work(workers, workers + 2, parse, write);
    // The pieces end at line feeds; rows are the lines that are not blank. The pieces under way,
    // and their entries, are what the import holds in memory.
    constexpr std::size_t PieceBytes = 1 << 18;
    constexpr std::int64_t PieceLines = 2048; // short lines make no more entries under way than long ones
    LinePiece piece;
    std::int64_t row = 1, line = 1;
    for (std::size_t at = 0; at < text.size();) {
        const void* nl = std::memchr(text.data() + at, '\n', text.size() - at);
        const std::size_t stop = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) : text.size();
        if (text.substr(at, stop - at).find_first_not_of(" \t\r") != std::string_view::npos)
            ++row;
        ++line;
        at = std::min(stop + 1, text.size());
        if (at - piece.begin >= PieceBytes || line - piece.firstLine >= PieceLines || at == text.size()) {
            piece.end = at;
            work.submit(piece);
            piece = LinePiece{at, at, row, line};
        }
    }
    work.finish();
}

} // namespace melodrion::exchange
