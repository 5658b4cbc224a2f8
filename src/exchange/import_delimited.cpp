#include "import_delimited.h"

#include "delimited.h"
#include "import_convert.h"
#include "ordered_work.h"
#include "text.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

namespace melodrion::exchange {

namespace {

using Report = std::function<void(const std::string&)>;

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The header column for a name: the same name first, else the same ignoring blanks around it and
// the case of its Latin letters.
std::optional<std::size_t> columnOf(const std::vector<std::string>& header, std::string_view name)
{
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name)
            return i;
    for (std::size_t i = 0; i < header.size(); ++i)
        if (sameIgnoringCase(trimmedOfBlanksAndTabs(header[i]), trimmedOfBlanksAndTabs(name)))
            return i;
    return std::nullopt;
}


// Rows are read in order by the calling thread, converted by several, and written in order by one.
// The jobs under way hold their rows' entries (455 bytes each) whatever the rows' width.
constexpr std::size_t RowsPerJob = 1024;
// A piece read on its own holds at most so many rows: about a megabyte of entries.
constexpr std::size_t PieceRows = 2048;

struct RowJob {
    std::int64_t firstRow = 0;
    std::size_t position = 0; // in the input, after the job's last row
    std::vector<std::string_view> values; // header-width values per row, one row after the other
    std::vector<std::int64_t> lines;
    std::deque<std::string> unquoted;
};
struct RowResult {
    std::vector<char> entries;
    std::size_t count = 0;
    std::vector<std::string> reports;
    StoreCounts counts;
    std::string failure; // the first faulty row's fault; the rows before it are converted
    std::size_t position = 0;
};

struct Header {
    std::vector<std::string> names;
    std::array<std::vector<std::size_t>, FieldCount> columns; // empty: the field is left empty
    std::array<std::string, FieldCount> titles;                // the columns as reports name them
};

const char* separatorName(char c)
{
    switch (c) {
    case ',': return "','";
    case ';': return "';'";
    case '\t': return "a tab";
    case '|': return "'|'";
    }
    return "a separator";
}

// How an input's rows are laid out, and where its header row begins.
struct Layout {
    Dialect dialect;
    std::size_t start = 0;         // after a "sep=" line
    std::int64_t startLine = 1;    // the header row's line
};

Layout layoutOf(std::string_view t, const ImportOptions& o)
{
    Layout l;
    if (t.substr(0, 3) == "\xEF\xBB\xBF")
        l.start = 3;
    std::optional<char> sep = o.delimiter;
    if (o.format == Format::Tsv) {
        sep = '\t';
        l.dialect.quoting = false;
        l.dialect.escapes = o.tsvEscapes;
    }
    // A spreadsheet names its separator on a first line of its own: "sep=;".
    const std::string_view first = t.substr(l.start);
    if (o.format != Format::Tsv && first.substr(0, 4) == "sep=" && first.size() >= 5) {
        const std::size_t after = l.start + 5;
        if (after == t.size() || t[after] == '\n' || t[after] == '\r') {
            if (!sep)
                sep = t[l.start + 4];
            l.start = after;
            if (l.start < t.size() && t[l.start] == '\r')
                ++l.start;
            if (l.start < t.size() && t[l.start] == '\n')
                ++l.start;
            l.startLine = 2;
        }
    }
    // The header row's end tells the line ends: a carriage return alone, or a line feed.
    const std::size_t end = t.find_first_of("\r\n", l.start);
    if (end != std::string_view::npos && t[end] == '\r' && (end + 1 == t.size() || t[end + 1] != '\n'))
        l.dialect.lineEnd = '\r';
    if (!sep) {
        // The header row names columns with plain words: the separator is the sign it holds most
        // often outside quotes, a comma when it holds none.
        const std::string_view header = t.substr(l.start, (end == std::string_view::npos ? t.size() : end) - l.start);
        const char candidates[] = {',', ';', '\t', '|'};
        std::size_t counts[4] = {};
        bool quoted = false;
        for (char c : header) {
            if (c == '"')
                quoted = !quoted;
            for (int k = 0; k < 4 && !quoted; ++k)
                counts[k] += c == candidates[k];
        }
        int best = 0;
        for (int k = 1; k < 4; ++k)
            if (counts[k] > counts[best])
                best = k;
        sep = candidates[best];
    }
    l.dialect.separator = *sep;
    return l;
}

// Reads and checks the header row; false for a text without any row.
bool readHeader(const InputText& in, const ImportOptions& o, const Layout& l, DelimitedReader& reader, Header& h)
{
    try {
        if (!reader.next(h.names))
            return false;
    } catch (const std::runtime_error& e) {
        throw ImportError(in.name() + ": " + e.what());
    }
    std::vector<std::string> missing;
    for (std::size_t f = 0; f < FieldCount; ++f) {
        h.titles[f] = o.columns.title(f);
        std::vector<std::size_t> found;
        for (const auto& name : o.columns.names[f]) {
            const auto c = columnOf(h.names, name);
            if (c)
                found.push_back(*c);
            else if (o.columns.required[f])
                missing.push_back(name);
        }
        // A field not asked for is read only from a column of its own name that is there.
        if (o.columns.required[f] || found.size() == o.columns.names[f].size())
            h.columns[f] = found;
    }
    if (!missing.empty()) {
        std::string hint;
        bool zeros = false, malformed = false;
        for (const auto& name : h.names) {
            zeros = zeros || name.find('\0') != std::string::npos;
            malformed = malformed || firstMalformedByte(name);
        }
        if (zeros && in.encoding() != Encoding::Utf16)
            hint = " (its names hold zero bytes, as UTF-16 read as another encoding does: --encoding utf-16 reads it)";
        else if (malformed && in.encoding() == Encoding::Utf8)
            hint = " (its names are not UTF-8: --encoding names the file's encoding)";
        else if (h.names.size() == 1)
            hint = std::string(" (its columns were taken to be separated by ") + separatorName(l.dialect.separator) +
                   "; --delimiter names another)";
        throw ImportError(in.name() + ": the header row has " + missingNames(missing, "column") + hint);
    }
    // A name read from is to stand for one column: with two of it, which one is meant is not known.
    for (std::size_t f = 0; f < FieldCount; ++f)
        for (std::size_t c : h.columns[f])
            for (std::size_t other = 0; other < h.names.size(); ++other)
                if (other != c && (h.names[other] == h.names[c] ||
                                   sameIgnoringCase(trimmedOfBlanksAndTabs(h.names[other]),
                                                    trimmedOfBlanksAndTabs(h.names[c]))))
                    throw ImportError(in.name() + ": line " + std::to_string(l.startLine) + ": the header row has " +
                                      "the column '" + printable(h.names[c]) + "' twice (columns " +
                                      std::to_string(std::min(c, other) + 1) + " and " +
                                      std::to_string(std::max(c, other) + 1) + ")");
    for (std::size_t f = 0; f < FieldCount; ++f)
        for (std::size_t c : h.columns[f])
            if (firstMalformedByte(h.names[c]))
                throw ImportError(in.name() + ": line " + std::to_string(l.startLine) +
                                  ": a column name that is not UTF-8");
    return true;
}

// Stores the fields of one row: each from its column, or its columns joined with a blank.
template <typename Collect>
StoreCounts storeRow(CatalogRecord& record, const Header& h, const ImportOptions& o, const std::string_view* values,
                     ValuePlace place, std::size_t& field, std::string& joined, const Collect& collect)
{
    StoreCounts counts;
    for (field = 0; field < FieldCount; ++field) {
        const auto& columns = h.columns[field];
        if (columns.empty()) {
            record.store(static_cast<Field>(field), {});
            continue;
        }
        place.column = h.titles[field];
        std::string_view value;
        if (columns.size() == 1 && o.columns.prefix[field].empty()) {
            value = values[columns[0]];
        } else {
            joined.clear();
            for (std::size_t c : columns)
                if (!values[c].empty()) {
                    if (!joined.empty())
                        joined += ' ';
                    joined.append(values[c]);
                }
            if (!joined.empty())
                joined.insert(0, o.columns.prefix[field]);
            value = joined;
        }
        counts += storeValue(record, static_cast<Field>(field), value, place, collect);
    }
    return counts;
}

// Where pieces of about `bytes` bytes end: at a line end with an even number of quotes before it.
// In a text that quotes as RFC 4180 does, such a line end ends a row; where a quote stands inside
// an unquoted value it may not, and the piece before it then fails to read on its own. The pieces
// are found one at a time, as they are wanted, so that the text is read only as far as the pieces
// under way.
class RowEndCutter {
public:
    RowEndCutter(std::string_view t, const Dialect& d, std::size_t from, std::size_t bytes, std::size_t rows)
        : m_t(t), m_d(d), m_start(from), m_bytes(bytes), m_rows(rows)
    {
    }

    std::optional<std::pair<std::size_t, std::size_t>> next()
    {
        const std::size_t n = m_t.size();
        if (m_start >= n)
            return std::nullopt;
        const std::size_t start = m_start;
        // A piece holds `m_rows` rows at the most (it ends at the line end after the bytes or line
        // ends looked for), so that short rows make no more entries under way than long ones:
        // those are the memory a piece takes.
        std::size_t bytes = std::min(m_bytes, n - start);
        const char* const from = m_t.data() + start;
        if (static_cast<std::size_t>(std::count(from, from + bytes, m_d.lineEnd)) >= m_rows) {
            const char* p = from;
            for (std::size_t k = 0; k + 1 < m_rows; ++k)
                p = static_cast<const char*>(
                        std::memchr(p, m_d.lineEnd, static_cast<std::size_t>(from + bytes - p))) + 1;
            bytes = static_cast<std::size_t>(p - from);
        } else if (n - start <= m_bytes) {
            m_start = n;
            return std::make_pair(start, n);
        }
        std::size_t pos = start + bytes;
        passQuotes(start, pos);
        std::size_t cut = n;
        while (pos < n) {
            const void* f = std::memchr(m_t.data() + pos, m_d.lineEnd, n - pos);
            if (!f)
                break;
            const std::size_t feed = static_cast<std::size_t>(static_cast<const char*>(f) - m_t.data());
            passQuotes(pos, feed);
            pos = feed + 1;
            if (m_d.lineEnd == '\r' && pos < n && m_t[pos] == '\n')
                ++pos;
            if (!m_quoted) {
                cut = pos;
                break;
            }
        }
        m_start = cut;
        return std::make_pair(start, cut);
    }

private:
    void passQuotes(std::size_t a, std::size_t b)
    {
        while (m_d.quoting && a < b) {
            const void* q = std::memchr(m_t.data() + a, '"', b - a);
            if (!q)
                return;
            m_quoted = !m_quoted;
            a = static_cast<std::size_t>(static_cast<const char*>(q) - m_t.data()) + 1;
        }
    }

    std::string_view m_t;
    Dialect m_d;
    std::size_t m_start, m_bytes, m_rows;
    bool m_quoted = false;
};

struct Slice {
    std::size_t begin = 0, end = 0;
};
struct ToldLater { // a report, its row and line counted from its piece's start
    std::int64_t row, line;
    std::size_t field;
    std::string what;
};
struct SliceRows {
    std::vector<char> entries;
    std::size_t count = 0;
    std::int64_t lines = 0; // line feeds in the piece
    std::vector<ToldLater> reports;
    StoreCounts counts;
    std::size_t end = 0;
    std::int64_t emptyLines = 0;
    std::int64_t lineEnds = 0;
};

} // namespace

// The rows read in order by the calling thread, converted by several and written in order by one.
// Reports of the first `told` rows are not told (a first attempt told them).
void importDelimitedInOneGo(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                            const Report& report, Progress* progress, std::int64_t told)
{
    const Layout layout = layoutOf(in.text(), o);
    DelimitedReader reader(in.text(), layout.dialect);
    reader.startAt(layout.start, layout.startLine);
    Header h;
    if (!readHeader(in, o, layout, reader, h))
        throw ImportError(in.name() + ": empty: no header row");
    const std::size_t width = h.names.size();
    const char* encoding = in.encoding() == Encoding::Utf8 ? nullptr : encodingTitle(in.encoding());

    auto convert = [&](RowJob& job, RowResult& r) {
        const std::size_t rows = job.lines.size();
        r.entries.resize(rows * RecordLength);
        r.position = job.position;
        CatalogRecord record;
        std::string joined;
        std::size_t field = 0;
        try {
            for (std::size_t i = 0; i < rows; ++i) {
                const std::int64_t row = job.firstRow + static_cast<std::int64_t>(i);
                const Report collect = [&](const std::string& line) {
                    if (row > told)
                        r.reports.push_back(line);
                };
                const ValuePlace place{in.name(), row, job.lines[i], {}, encoding};
                r.counts += storeRow(record, h, o, job.values.data() + i * width, place, field, joined, collect);
                std::memcpy(r.entries.data() + i * RecordLength, record.bytes(), RecordLength);
                ++r.count;
            }
        } catch (const ImportError& e) {
            r.failure = e.what();
        }
    };
    auto write = [&](RowResult& r) {
        for (const auto& line : r.reports)
            report(line);
        if (!r.failure.empty())
            throw ImportError(r.failure); // the rows before it were taken; the import fails whole
        takeRows(out, result, r.entries, r.count, r.counts);
        in.release(r.position);
        if (progress)
            progress->done.store(static_cast<std::int64_t>(r.position), std::memory_order_relaxed);
    };

    const unsigned workers = exchangeWorkers();
    OrderedWork<RowJob, RowResult> work(workers, workers * 2, convert, write);
    std::exception_ptr readFault; // told after the faults of the rows before it
    std::int64_t row = 0;
    std::vector<std::string_view> values;
    RowJob job;
    try {
        for (;;) {
            if (!reader.next(values, job.unquoted))
                break;
            ++row;
            if (values.size() != width)
                throw ImportError(in.name() + ": row " + std::to_string(row) + " (line " + std::to_string(reader.line()) +
                                  ") has " + std::to_string(values.size()) + (values.size() == 1 ? " value" : " values") +
                                  "; the header row has " + std::to_string(width) + " columns");
            if (job.lines.empty())
                job.firstRow = row;
            job.values.insert(job.values.end(), values.begin(), values.end());
            job.lines.push_back(reader.line());
            if (job.lines.size() == RowsPerJob) {
                job.position = reader.position();
                work.submit(std::move(job));
                job = RowJob{};
            }
        }
    } catch (const ImportError&) {
        readFault = std::current_exception();
    } catch (const std::runtime_error& e) {
        readFault = std::make_exception_ptr(ImportError(in.name() + ": row " + std::to_string(row + 1) + ", " + e.what()));
    }
    if (!job.lines.empty()) {
        job.position = reader.position();
        work.submit(std::move(job));
    }
    work.finish();
    if (readFault)
        std::rethrow_exception(readFault);
    result.emptyRows += reader.emptyLines();
    result.lineEnds += reader.loneCarriageReturns();
}


// The rows in pieces of about a quarter of a megabyte, each read and converted on its own, side by side; the
// reports are numbered and told in order as the pieces are written. Anything odd about a piece
// fails with ParseInOneGo, having told the reports of the rows before it in `told`.
void importDelimitedInPieces(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                             const Report& report, Progress* progress, std::int64_t& told)
{
    const std::string_view text = in.text();
    const Layout layout = layoutOf(text, o);
    DelimitedReader headerReader(text, layout.dialect);
    headerReader.startAt(layout.start, layout.startLine);
    Header h;
    if (!readHeader(in, o, layout, headerReader, h))
        throw ImportError(in.name() + ": empty: no header row");
    const std::size_t width = h.names.size();
    const char* encoding = in.encoding() == Encoding::Utf8 ? nullptr : encodingTitle(in.encoding());
    std::int64_t rowBase = 0, lineBase = headerReader.currentLine() - 1;
    const std::int64_t emptyBefore = headerReader.emptyLines();

    auto read = [&](Slice& s, SliceRows& r) {
        DelimitedReader reader(text.substr(s.begin, s.end - s.begin), layout.dialect, false);
        std::vector<std::string_view> values;
        std::deque<std::string> unquoted;
        CatalogRecord record;
        std::string joined;
        r.entries.reserve(std::min((s.end - s.begin) / 32 + 1, PieceRows) * RecordLength);
        std::int64_t row = 0;
        std::size_t field = 0;
        const std::function<void(const ValuePlace&, const std::string&)> collect =
            [&](const ValuePlace& at, const std::string& what) { r.reports.push_back({at.row, at.line, field, what}); };
        try {
            while (reader.next(values, unquoted)) {
                ++row;
                if (values.size() != width)
                    throw ParseInOneGo{};
                const ValuePlace place{in.name(), row, reader.line(), {}, encoding};
                r.counts += storeRow(record, h, o, values.data(), place, field, joined, collect);
                r.entries.insert(r.entries.end(), record.bytes(), record.bytes() + RecordLength);
                unquoted.clear();
            }
        } catch (const std::runtime_error&) {
            throw ParseInOneGo{};
        }
        r.count = static_cast<std::size_t>(row);
        r.lines = reader.currentLine() - 1;
        r.emptyLines = reader.emptyLines();
        r.lineEnds = reader.loneCarriageReturns();
        // A blank line that ends a piece is counted where it stands, unless the text ends there.
        if (s.end < text.size())
            r.emptyLines += reader.trailingEmptyLines();
        r.end = s.end;
    };
    auto write = [&](SliceRows& r) {
        for (const auto& t : r.reports) {
            const ValuePlace place{in.name(), rowBase + t.row, lineBase + t.line, h.titles[t.field]};
            report(place.text() + ": " + t.what);
        }
        rowBase += static_cast<std::int64_t>(r.count);
        lineBase += r.lines;
        told = rowBase;
        takeRows(out, result, r.entries, r.count, r.counts);
        result.emptyRows += r.emptyLines;
        result.lineEnds += r.lineEnds;
        in.release(r.end);
        if (progress)
            progress->done.store(static_cast<std::int64_t>(r.end), std::memory_order_relaxed);
    };
    const unsigned workers = exchangeWorkers();
    OrderedWork<Slice, SliceRows> work(workers, workers + 2, read, write);
    // Pieces of a quarter of a megabyte or of PieceRows rows, whichever is less: the pieces under
    // way, and their entries, are what the import holds in memory.
    RowEndCutter cutter(text, layout.dialect, headerReader.position(), 1 << 18, PieceRows);
    while (const auto piece = cutter.next())
        work.submit({piece->first, piece->second});
    work.finish();
    result.emptyRows += emptyBefore;
}

} // namespace melodrion::exchange
