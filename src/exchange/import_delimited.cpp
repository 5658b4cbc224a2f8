#include "import_delimited.h"

#include "delimited.h"
#include "import_convert.h"
#include "ordered_work.h"
#include "text.h"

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
constexpr std::size_t RowsPerJob = 4096;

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
    std::array<std::optional<std::size_t>, FieldCount> column;
};

// Reads and checks the header row; false for a text without any row.
bool readHeader(const InputText& in, const ImportOptions& o, DelimitedReader& reader, Header& h)
{
    try {
        if (!reader.next(h.names))
            return false;
    } catch (const std::runtime_error& e) {
        throw ImportError(in.name() + ": " + e.what());
    }
    std::vector<std::string> missing;
    for (std::size_t f = 0; f < FieldCount; ++f) {
        h.column[f] = columnOf(h.names, o.columns.names[f]);
        if (!h.column[f] && o.columns.required[f])
            missing.push_back(o.columns.names[f]);
    }
    if (!missing.empty())
        throw ImportError(in.name() + ": the header row has " + missingNames(missing, "column"));
    for (std::size_t f = 0; f < FieldCount; ++f)
        if (h.column[f] && firstMalformedByte(h.names[*h.column[f]]))
            throw ImportError(in.name() + ": line 1: a column name that is not UTF-8");
    return true;
}

char separatorOf(const ImportOptions& o) { return o.format == Format::Tsv ? '\t' : ','; }

// Where pieces of about `bytes` bytes end: at a line feed with an even number of quotes before it.
// In a text that quotes as RFC 4180 does, such a line feed ends a row; where a quote stands inside
// an unquoted value it may not, and the piece before it then fails to read on its own.
std::vector<std::pair<std::size_t, std::size_t>> cutAtRowEnds(std::string_view t, std::size_t from, std::size_t bytes)
{
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    const std::size_t n = t.size();
    bool quoted = false;
    auto passQuotes = [&](std::size_t a, std::size_t b) {
        while (a < b) {
            const void* q = std::memchr(t.data() + a, '"', b - a);
            if (!q)
                return;
            quoted = !quoted;
            a = static_cast<std::size_t>(static_cast<const char*>(q) - t.data()) + 1;
        }
    };
    std::size_t start = from;
    while (start < n) {
        if (n - start <= bytes) {
            pieces.emplace_back(start, n);
            break;
        }
        std::size_t pos = start + bytes;
        passQuotes(start, pos);
        std::size_t cut = n;
        while (pos < n) {
            const void* f = std::memchr(t.data() + pos, '\n', n - pos);
            if (!f)
                break;
            const std::size_t feed = static_cast<std::size_t>(static_cast<const char*>(f) - t.data());
            passQuotes(pos, feed);
            pos = feed + 1;
            if (!quoted) {
                cut = pos;
                break;
            }
        }
        pieces.emplace_back(start, cut);
        start = cut;
    }
    return pieces;
}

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
};

} // namespace

// The rows read in order by the calling thread, converted by several and written in order by one.
// Reports of the first `told` rows are not told (a first attempt told them).
void importDelimitedInOneGo(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                            const Report& report, Progress* progress, std::int64_t told)
{
    DelimitedReader reader(in.text(), separatorOf(o));
    Header h;
    if (!readHeader(in, o, reader, h))
        return; // nothing at all: no entries
    const std::vector<std::string>& header = h.names;
    const auto& column = h.column;
    const std::size_t width = header.size();

    auto convert = [&](RowJob& job, RowResult& r) {
        const std::size_t rows = job.lines.size();
        r.entries.resize(rows * RecordLength);
        r.position = job.position;
        CatalogRecord record;
        try {
            for (std::size_t i = 0; i < rows; ++i) {
                const std::int64_t row = job.firstRow + static_cast<std::int64_t>(i);
                const Report collect = [&](const std::string& line) {
                    if (row > told)
                        r.reports.push_back(line);
                };
                const std::string_view* values = job.values.data() + i * width;
                for (std::size_t f = 0; f < FieldCount; ++f) {
                    if (!column[f]) {
                        record.store(static_cast<Field>(f), {});
                        continue;
                    }
                    const ValuePlace place{in.name(), row, job.lines[i], header[*column[f]]};
                    const StoreCounts c = storeValue(record, static_cast<Field>(f), values[*column[f]], place, collect);
                    r.counts += c;
                }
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
}


// The rows in pieces of about a megabyte, each read and converted on its own, side by side; the
// reports are numbered and told in order as the pieces are written. Anything odd about a piece
// fails with ParseInOneGo, having told the reports of the rows before it in `told`.
void importDelimitedInPieces(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                             const Report& report, Progress* progress, std::int64_t& told)
{
    const std::string_view text = in.text();
    const char sep = separatorOf(o);
    DelimitedReader headerReader(text, sep);
    Header h;
    if (!readHeader(in, o, headerReader, h))
        return; // nothing at all: no entries
    const std::size_t width = h.names.size();
    std::int64_t rowBase = 0, lineBase = headerReader.currentLine() - 1;

    auto read = [&](Slice& s, SliceRows& r) {
        DelimitedReader reader(text.substr(s.begin, s.end - s.begin), sep, false);
        std::vector<std::string_view> values;
        std::deque<std::string> unquoted;
        CatalogRecord record;
        r.entries.reserve((s.end - s.begin) / 64 * RecordLength);
        std::int64_t row = 0;
        std::size_t field = 0;
        const std::function<void(const ValuePlace&, const std::string&)> collect =
            [&](const ValuePlace& at, const std::string& what) { r.reports.push_back({at.row, at.line, field, what}); };
        try {
            while (reader.next(values, unquoted)) {
                ++row;
                if (values.size() != width)
                    throw ParseInOneGo{};
                for (field = 0; field < FieldCount; ++field) {
                    if (!h.column[field]) {
                        record.store(static_cast<Field>(field), {});
                        continue;
                    }
                    const ValuePlace place{in.name(), row, reader.line(), h.names[*h.column[field]]};
                    const StoreCounts c =
                        storeValue(record, static_cast<Field>(field), values[*h.column[field]], place, collect);
                    r.counts += c;
                }
                r.entries.insert(r.entries.end(), record.bytes(), record.bytes() + RecordLength);
                unquoted.clear();
            }
        } catch (const std::runtime_error&) {
            throw ParseInOneGo{};
        }
        r.count = static_cast<std::size_t>(row);
        r.lines = reader.currentLine() - 1;
        r.end = s.end;
    };
    auto write = [&](SliceRows& r) {
        for (const auto& t : r.reports) {
            const ValuePlace place{in.name(), rowBase + t.row, lineBase + t.line, h.names[*h.column[t.field]]};
            report(place.text() + ": " + t.what);
        }
        rowBase += static_cast<std::int64_t>(r.count);
        lineBase += r.lines;
        told = rowBase;
        takeRows(out, result, r.entries, r.count, r.counts);
        if (progress)
            progress->done.store(static_cast<std::int64_t>(r.end), std::memory_order_relaxed);
    };
    const unsigned workers = exchangeWorkers();
    OrderedWork<Slice, SliceRows> work(workers, workers * 2, read, write);
    for (const auto& [begin, end] : cutAtRowEnds(text, headerReader.position(), 1 << 20))
        work.submit({begin, end});
    work.finish();
}

} // namespace melodrion::exchange
