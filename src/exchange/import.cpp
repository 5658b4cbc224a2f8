#include "import.h"

#include "catalogue_writer.h"
#include "delimited.h"
#include "import_convert.h"
#include "import_json.h"
#include "ordered_work.h"
#include "text.h"

#include <cstring>
#include <deque>
#include <optional>
#include <vector>

namespace melodrion::exchange {

namespace {

using Report = std::function<void(const std::string&)>;

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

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
        if (sameIgnoringCase(trimmed(header[i]), trimmed(name)))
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

void importDelimited(const InputText& in, const ImportOptions& o, CatalogueWriter& out, ImportResult& result,
                     const Report& report, Progress* progress)
{
    DelimitedReader reader(in.text(), o.format == Format::Tsv ? '\t' : ',');
    std::vector<std::string> header;
    try {
        if (!reader.next(header))
            return; // nothing at all: no entries
    } catch (const std::runtime_error& e) {
        throw ImportError(in.name() + ": " + e.what());
    }
    std::array<std::optional<std::size_t>, FieldCount> column;
    std::vector<std::string> missing;
    for (std::size_t f = 0; f < FieldCount; ++f) {
        column[f] = columnOf(header, o.columns.names[f]);
        if (!column[f] && o.columns.required[f])
            missing.push_back(o.columns.names[f]);
    }
    if (!missing.empty())
        throw ImportError(in.name() + ": the header row has " + missingNames(missing, "column"));
    for (std::size_t f = 0; f < FieldCount; ++f)
        if (column[f] && firstMalformedByte(header[*column[f]]))
            throw ImportError(in.name() + ": line 1: a column name that is not UTF-8");
    const std::size_t width = header.size();

    auto convert = [&](RowJob& job, RowResult& r) {
        const std::size_t rows = job.lines.size();
        r.entries.resize(rows * RecordLength);
        r.position = job.position;
        const Report collect = [&](const std::string& line) { r.reports.push_back(line); };
        CatalogRecord record;
        try {
            for (std::size_t i = 0; i < rows; ++i) {
                const std::string_view* values = job.values.data() + i * width;
                for (std::size_t f = 0; f < FieldCount; ++f) {
                    if (!column[f]) {
                        record.store(static_cast<Field>(f), {});
                        continue;
                    }
                    const ValuePlace place{in.name(), job.firstRow + static_cast<std::int64_t>(i), job.lines[i],
                                           header[*column[f]]};
                    const StoreCounts c = storeValue(record, static_cast<Field>(f), values[*column[f]], place, collect);
                    r.counts.cuts += c.cuts;
                    r.counts.standIns += c.standIns;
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
        result.cuts += r.counts.cuts;
        result.standIns += r.counts.standIns;
        if (!r.failure.empty())
            throw ImportError(r.failure);
        out.add(r.entries.data(), r.count);
        result.rows += static_cast<std::int64_t>(r.count);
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

} // namespace

ColumnMap ownColumns()
{
    ColumnMap m;
    for (std::size_t f = 0; f < FieldCount; ++f) {
        m.names[f] = std::string(kFieldNames[f]);
        m.required[f] = true;
    }
    return m;
}

ColumnMap mappedColumns(std::string_view spec)
{
    ColumnMap m = ownColumns();
    m.required.fill(false);
    std::array<bool, FieldCount> named{};
    std::size_t from = 0;
    while (from <= spec.size()) {
        std::size_t comma = spec.find(',', from);
        if (comma == std::string_view::npos)
            comma = spec.size();
        const std::string_view item = spec.substr(from, comma - from);
        from = comma + 1;
        if (item.empty())
            continue;
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos || eq + 1 == item.size())
            throw UsageError("--columns: '" + std::string(item) + "' is not FIELD=COLUMN");
        const std::string_view fieldName = trimmed(item.substr(0, eq));
        const auto field = fieldNamed(fieldName);
        if (!field)
            throw UsageError("--columns: '" + std::string(fieldName) +
                             "' is not a field (identity, composer, title, orchestra, soloists, cover)");
        const auto f = static_cast<std::size_t>(*field);
        if (named[f])
            throw UsageError("--columns: the field " + std::string(fieldName) + " is named twice");
        named[f] = true;
        m.names[f] = std::string(item.substr(eq + 1));
        m.required[f] = true;
    }
    return m;
}

ImportResult importCatalogue(const InputText& in, const std::filesystem::path& catalogue, const ImportOptions& options,
                             const Report& report, Progress* progress)
{
    auto attempt = [&](auto&& read) {
        ImportResult result;
        CatalogueWriter out(catalogue, options.replace, options.dryRun);
        result.entriesBefore = out.entriesBefore();
        read(out, result);
        result.written = out.finish();
        result.entriesAfter = out.entriesAfter();
        result.droppedTail = out.droppedTail();
        return result;
    };
    if (options.format != Format::Json) {
        if (progress)
            progress->total = static_cast<std::int64_t>(in.text().size());
        return attempt([&](CatalogueWriter& out, ImportResult& result) {
            importDelimited(in, options, out, result, report, progress);
        });
    }
    // JSON is parsed in pieces side by side; whatever is odd about the text is parsed again in one
    // go, which names the fault exactly, without telling again what the first attempt told.
    std::int64_t told = 0;
    try {
        return attempt([&](CatalogueWriter& out, ImportResult& result) {
            importJsonInPieces(in, options, out, result, report, progress, told);
        });
    } catch (const ParseInOneGo&) {
    }
    if (progress)
        progress->total = 0;
    return attempt([&](CatalogueWriter& out, ImportResult& result) {
        importJsonInOneGo(in, options, out, result, report, progress, told);
    });
}

} // namespace melodrion::exchange
