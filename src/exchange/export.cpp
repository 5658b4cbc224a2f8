#include "export.h"

#include "delimited.h"
#include "ordered_work.h"
#include "parts_walk.h"
#include "catalogue/match.h"
#include "storage/record_scanner.h"
#include "text.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace melodrion::exchange {

namespace {

// The entries one piece of work formats: a few megabytes of the record file.
constexpr std::int32_t EntriesPerJob = 8192;
// The most one entry's row can take: every byte three bytes of UTF-8 or a six-byte JSON escape,
// with the names, separators and number around them.
constexpr std::size_t MaxRowBytes = RecordLength * 6 + 256;

// Blanks at the end of a field are most of an entry; they are passed over eight at a time.
std::size_t fieldLength(const char* field, std::size_t width)
{
    constexpr std::uint64_t Blanks = 0x2020202020202020ull;
    while (width >= 8) {
        std::uint64_t w;
        std::memcpy(&w, field + width - 8, 8);
        if (w != Blanks)
            break;
        width -= 8;
    }
    // Zero bytes stay: they go out as their sign and come back in.
    while (width > 0 && field[width - 1] == ' ')
        --width;
    return width;
}

// Whether a field may go out as it stands: ASCII without control characters, quotes, the
// separator or (for JSON) a backslash. Eight bytes are looked at a time; a doubt sends the field
// the long way, which is right for every field.
bool plainText(const char* s, std::size_t n, char special)
{
    constexpr std::uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    const std::uint64_t quotes = Ones * '"', specials = Ones * static_cast<unsigned char>(special);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s + i, 8);
        const std::uint64_t q = w ^ quotes, p = w ^ specials;
        const std::uint64_t odd = (w & Highs) | ((w - Ones * 0x20) & ~w & Highs) | ((q - Ones) & ~q & Highs) |
                                  ((p - Ones) & ~p & Highs);
        if (odd)
            return false;
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80 || c < 0x20 || c == '"' || c == static_cast<unsigned char>(special))
            return false;
    }
    return true;
}

void appendJsonString(std::string& out, const char* field, std::size_t length)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    std::size_t from = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        appendUtf8(out, {field + from, i - from});
        from = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\xE2\x90\x80"; break; // the zero byte's sign, as in every format
        default:
            out += "\\u00";
            out += Hex[c >> 4];
            out += Hex[c & 0xF];
        }
    }
    appendUtf8(out, {field + from, length - from});
    out += '"';
}

// Appends what needs no quoting, escaping or conversion as it stands; the rest goes the long way.
void appendField(std::string& out, const char* e, const FieldLayout& l, Format format, char sep)
{
    const char* field = e + l.offset;
    const std::size_t n = fieldLength(field, l.width);
    if (format == Format::Json || format == Format::Jsonl) {
        if (!plainText(field, n, '\\')) {
            appendJsonString(out, field, n);
            return;
        }
        out += '"';
        out.append(field, n);
        out += '"';
        return;
    }
    if (plainText(field, n, format == Format::Tsv ? '\\' : sep))
        out.append(field, n);
    else if (format == Format::Tsv)
        appendTsvValue(out, {field, n});
    else
        appendDelimitedValue(out, {field, n}, sep);
}

struct Job {
    std::int32_t first, last;
};

struct Rows {
    std::string text;
    std::int64_t rows = 0;
    std::int32_t last = 0;
};

char separatorOf(Format format) { return format == Format::Tsv ? '\t' : ','; }

// The filters as probes: each field's text looked for in that field alone.
std::vector<Probe> filterProbes(const ExportOptions& options)
{
    std::vector<Probe> probes;
    for (std::size_t f = 0; f < FieldCount; ++f)
        if (options.filters[f])
            probes.push_back({*options.filters[f], {kFieldLayout[f]}});
    return probes;
}

// What comes before the rows: the byte order mark when asked for, then JSON's opening bracket or
// the delimited header row (JSON Lines has neither).
std::string headOf(const ExportOptions& options)
{
    const Format format = options.format;
    const char sep = separatorOf(format);
    std::string head;
    if (options.byteOrderMark)
        head += "\xEF\xBB\xBF";
    if (format == Format::Json) {
        head += '[';
    } else if (format != Format::Jsonl) {
        appendDelimitedUtf8(head, kOpusName, sep);
        for (auto name : kFieldNames) {
            head += sep;
            appendDelimitedUtf8(head, name, sep);
        }
        head += "\r\n";
    }
    return head;
}

// One entry's row: a JSON object (every one of a JSON array but the first begins with its comma),
// a line of JSON Lines, or a delimited line.
void appendRow(std::string& out, const char* e, std::int32_t n, Format format)
{
    const bool lines = format == Format::Jsonl;
    const char sep = separatorOf(format);
    if (format == Format::Json || lines) {
        out += lines ? "{\"opus\":" : ",\n{\"opus\":";
        appendDecimal(out, n);
        for (std::size_t f = 0; f < FieldCount; ++f) {
            out += ",\"";
            out += kFieldNames[f];
            out += "\":";
            appendField(out, e, kFieldLayout[f], format, sep);
        }
        out += lines ? "}\n" : "}";
    } else {
        appendDecimal(out, n);
        for (std::size_t f = 0; f < FieldCount; ++f) {
            out += sep;
            appendField(out, e, kFieldLayout[f], format, sep);
        }
        out += "\r\n";
    }
}

} // namespace

std::int64_t exportCatalogue(const RecordFile& file, const ExportOptions& options, Sink& out, Progress* progress)
{
    const std::int32_t count = RecordFile::countFor(file.length(), false);
    const std::uint64_t lastBytes =
        count > 0 ? file.length() - static_cast<std::uint64_t>(count - 1) * RecordLength : 0;
    const std::size_t partialBytes = lastBytes < RecordLength ? static_cast<std::size_t>(lastBytes) : 0;
    if (progress)
        progress->total = count;
    const std::vector<Probe> probes = filterProbes(options);
    const Format format = options.format;
    const std::string head = headOf(options);
    out.write(head.data(), head.size());

    // Each piece of work formats its entries on its own; JSON's commas between objects depend on
    // the rows before, so every object but the very first begins with one, and the first row
    // written is put right when it is handed on.
    std::int64_t rows = 0;
    // The rows are made on many threads when the file is in the system's cache; one that must be
    // read from the disk comes in faster through a few.
    const unsigned workers = RecordScanner::cachedShare(file) < 0.9 ? walkWorkers() : exchangeWorkers();
    ScannerPool scanners(file, workers);
    auto format1 = [&](Job& job, Rows& r) {
        const ScannerPool::Lease lease = scanners.lease();
        RecordScanner& scanner = *lease;
        r.text.reserve(static_cast<std::size_t>(job.last - job.first + 1) * 200);
        for (std::int32_t n = job.first; n <= job.last; ++n) {
            const char* e = scanner.entry(n);
            char partial[RecordLength];
            if (n == count && partialBytes != 0) { // what the file lacks is no zero byte of the entry
                std::memcpy(partial, e, RecordLength);
                std::memset(partial + partialBytes, ' ', RecordLength - partialBytes);
                e = partial;
            }
            if (!probes.empty() && !entryMatches(e, probes))
                continue;
            if (r.text.capacity() - r.text.size() < MaxRowBytes)
                r.text.reserve(r.text.capacity() * 2);
            appendRow(r.text, e, n, format);
            ++r.rows;
        }
        r.last = job.last;
    };
    auto write = [&](Rows& r) {
        const char* text = r.text.data();
        std::size_t size = r.text.size();
        if (format == Format::Json && rows == 0 && size > 0) { // the first object has no comma before it
            ++text;
            --size;
        }
        out.write(text, size);
        rows += r.rows;
        if (progress)
            progress->done.store(r.last, std::memory_order_relaxed);
    };
    OrderedWork<Job, Rows> work(workers, workers * 2, format1, write);
    for (std::int32_t first = 1; first <= count; first += EntriesPerJob) {
        const std::int32_t last = count - first < EntriesPerJob ? count : first + EntriesPerJob - 1;
        work.submit({first, last});
    }
    work.finish();

    const char* tail = format != Format::Json ? "" : rows == 0 ? "]\n" : "\n]\n";
    out.write(tail, std::strlen(tail));
    out.finish();
    return rows;
}

} // namespace melodrion::exchange
