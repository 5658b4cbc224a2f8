#include "import_json.h"

#include "import_convert.h"
#include "ordered_work.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <optional>
#include <vector>

namespace melodrion::exchange {

namespace {

using Report = std::function<void(const std::string&)>;

// Takes the array of objects as the parser meets it, one object at a time, so that memory stays
// that of one row. Each object becomes a record handed to `take`.
class JsonRows {
public:
    using json = nlohmann::json;

    JsonRows(const InputText& in, const ImportOptions& o, std::int64_t firstRow,
             std::function<void(const CatalogRecord&, StoreCounts)> take, const Report& report, std::int64_t quietUpTo)
        : m_in(in), m_o(o), m_take(std::move(take)), m_report(report), m_quietUpTo(quietUpTo), m_row(firstRow - 1)
    {
    }

    std::string error;

    bool null() { return scalar(""); }
    bool boolean(bool) { return fail("a value that is true or false, not a text"); }
    bool number_integer(json::number_integer_t v) { return scalar(std::to_string(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return scalar(std::to_string(v)); }
    bool number_float(json::number_float_t, const json::string_t& text) { return scalar(text); }
    bool string(json::string_t& v) { return scalar(std::move(v)); }
    bool binary(json::binary_t&) { return fail("binary data"); }
    bool start_object(std::size_t)
    {
        if (m_depth != 1)
            return fail(m_depth == 0 ? "an object where an array of objects was awaited" : "an object inside a row");
        ++m_depth;
        ++m_row;
        m_values.fill(std::nullopt);
        return true;
    }
    bool key(json::string_t& k)
    {
        // One key may feed several fields, as one column of a CSV may.
        for (std::size_t f = 0; f < FieldCount; ++f)
            m_fields[f] = k == m_o.columns.names[f];
        return true;
    }
    bool end_object()
    {
        --m_depth;
        std::vector<std::string> missing;
        for (std::size_t f = 0; f < FieldCount; ++f)
            if (!m_values[f] && m_o.columns.required[f])
                missing.push_back(m_o.columns.names[f]);
        if (!missing.empty())
            return fail(missingNames(missing, "key"));
        CatalogRecord record;
        StoreCounts counts;
        const Report tell = [&](const std::string& line) {
            if (m_row > m_quietUpTo)
                m_report(line);
        };
        try {
            for (std::size_t f = 0; f < FieldCount; ++f) {
                const ValuePlace place{m_in.name(), m_row, 0, m_o.columns.names[f]};
                const StoreCounts c = storeValue(record, static_cast<Field>(f),
                                                 m_values[f] ? *m_values[f] : std::string(), place, tell);
                counts += c;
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
        if (m_depth != 0)
            return fail(m_depth == 1 ? "an array where an object was awaited" : "an array inside a row");
        ++m_depth;
        return true;
    }
    bool end_array()
    {
        --m_depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        std::string what = e.what();
        if (const std::size_t close = what.find("] "); what.rfind("[json.", 0) == 0 && close != std::string::npos)
            what.erase(0, close + 2);
        error = m_in.name() + ": " + (m_depth >= 2 ? "row " + std::to_string(m_row) + ": " : std::string()) + what;
        return false;
    }

private:
    bool scalar(std::string v)
    {
        if (m_depth != 2)
            return fail(m_depth == 0 ? "a single value where an array of objects was awaited"
                                     : "a value where an object was awaited");
        std::optional<std::size_t> last;
        for (std::size_t f = 0; f < FieldCount; ++f)
            if (m_fields[f]) {
                if (last)
                    m_values[*last] = v;
                last = f;
            }
        if (last)
            m_values[*last] = std::move(v);
        return true;
    }
    bool fail(const std::string& what)
    {
        error = m_in.name() + ": " + (m_row > 0 ? "row " + std::to_string(m_row) + ": " : std::string()) + what;
        return false;
    }

    const InputText& m_in;
    const ImportOptions& m_o;
    std::function<void(const CatalogRecord&, StoreCounts)> m_take;
    const Report& m_report;
    std::int64_t m_quietUpTo;
    int m_depth = 0;
    std::int64_t m_row;
    std::array<bool, FieldCount> m_fields{}; // the fields the value of the current key goes to
    std::array<std::optional<std::string>, FieldCount> m_values;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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

struct PieceRows {
    std::vector<char> entries;
    std::size_t count = 0;
    std::vector<std::string> reports;
    StoreCounts counts;
    std::int64_t lastRow = 0;
};

} // namespace

void importJsonInPieces(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                        const Report& report, Progress* progress, std::int64_t& told)
{
    constexpr std::int64_t ObjectsPerPiece = 4096;
    const std::string_view text = in.text();
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return; // nothing at all: no entries
    PieceCutter cutter(text, ObjectsPerPiece);

    auto parse = [&](Piece& piece, PieceRows& r) {
        std::string array;
        array.reserve(piece.end - piece.begin + 2);
        array += '[';
        array.append(text.substr(piece.begin, piece.end - piece.begin));
        array += ']';
        r.entries.reserve(static_cast<std::size_t>(piece.rows) * RecordLength);
        const Report collect = [&](const std::string& line) { r.reports.push_back(line); };
        JsonRows rows(in, o, piece.firstRow,
                      [&](const CatalogRecord& record, StoreCounts c) {
                          r.entries.insert(r.entries.end(), record.bytes(), record.bytes() + RecordLength);
                          ++r.count;
                          r.counts += c;
                      },
                      collect, 0);
        if (!nlohmann::json::sax_parse(array.data(), array.data() + array.size(), &rows))
            throw ParseInOneGo{};
        r.lastRow = piece.firstRow + piece.rows - 1;
    };
    auto write = [&](PieceRows& r) {
        for (const auto& line : r.reports)
            report(line);
        told = r.lastRow;
        takeRows(out, result, r.entries, r.count, r.counts);
        if (progress)
            progress->done.store(r.lastRow, std::memory_order_relaxed);
    };
    const unsigned workers = exchangeWorkers();
    OrderedWork<Piece, PieceRows> work(workers, workers * 2, parse, write);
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
    JsonRows rows(in, o, 1,
                  [&](const CatalogRecord& record, StoreCounts c) {
                      out.add(record);
                      result.cuts += c.cuts;
                      result.standIns += c.standIns;
                      ++result.rows;
                      if (progress && (result.rows & 4095) == 0)
                          progress->done.store(result.rows, std::memory_order_relaxed);
                  },
                  report, told);
    if (!nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &rows))
        throw ImportError(rows.error.empty() ? in.name() + ": not an array of objects" : rows.error);
}

} // namespace melodrion::exchange
