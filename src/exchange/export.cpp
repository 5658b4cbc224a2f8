#include "export.h"

#include "delimited.h"
#include "search/match.h"
#include "storage/record_scanner.h"
#include "text.h"

#include <vector>

namespace melodrion::exchange {

namespace {

constexpr std::size_t FlushBytes = 1 << 20;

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
        default:
            out += "\\u00";
            out += Hex[c >> 4];
            out += Hex[c & 0xF];
        }
    }
    appendUtf8(out, {field + from, length - from});
    out += '"';
}

void appendNumber(std::string& out, std::int64_t n)
{
    char digits[24];
    int k = 0;
    do {
        digits[k++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (k > 0)
        out += digits[--k];
}

std::vector<Probe> probesOf(const ExportOptions& o)
{
    std::vector<Probe> probes;
    if (o.identity)
        probes.push_back({*o.identity, {kFieldLayout[static_cast<std::size_t>(Field::Identity)]}});
    if (o.composer)
        probes.push_back({*o.composer, {kFieldLayout[static_cast<std::size_t>(Field::Composer)]}});
    return probes;
}

} // namespace

std::int64_t exportCatalogue(const RecordFile& file, const ExportOptions& options, Sink& out, Progress* progress)
{
    const std::int32_t count = RecordFile::countFor(file.length(), false);
    if (progress)
        progress->total = count;
    const std::vector<Probe> probes = probesOf(options);
    const bool json = options.format == Format::Json;
    const char sep = options.format == Format::Tsv ? '\t' : ',';

    std::string buf;
    buf.reserve(FlushBytes + 8 * RecordLength);
    if (options.byteOrderMark)
        buf += "\xEF\xBB\xBF";
    if (json) {
        buf += '[';
    } else {
        appendDelimitedUtf8(buf, kOpusName, sep);
        for (auto name : kFieldNames) {
            buf += sep;
            appendDelimitedUtf8(buf, name, sep);
        }
        buf += "\r\n";
    }

    RecordScanner scanner(file);
    std::int64_t rows = 0;
    for (std::int32_t n = 1; n <= count; ++n) {
        const char* e = scanner.entry(n);
        if (!probes.empty() && !entryMatches(e, probes))
            continue;
        if (json) {
            buf += rows == 0 ? "\n{\"" : ",\n{\"";
            buf += kOpusName;
            buf += "\":";
            appendNumber(buf, n);
            for (std::size_t f = 0; f < FieldCount; ++f) {
                buf += ",\"";
                buf += kFieldNames[f];
                buf += "\":";
                const FieldLayout& l = kFieldLayout[f];
                appendJsonString(buf, e + l.offset, trimmedLength(e + l.offset, l.width));
            }
            buf += '}';
        } else {
            appendNumber(buf, n);
            for (std::size_t f = 0; f < FieldCount; ++f) {
                buf += sep;
                const FieldLayout& l = kFieldLayout[f];
                appendDelimitedValue(buf, {e + l.offset, trimmedLength(e + l.offset, l.width)}, sep);
            }
            buf += "\r\n";
        }
        ++rows;
        if (buf.size() >= FlushBytes) {
            out.write(buf.data(), buf.size());
            buf.clear();
        }
        if (progress && (n & 4095) == 0)
            progress->done.store(n, std::memory_order_relaxed);
    }
    if (json)
        buf += rows == 0 ? "]\n" : "\n]\n";
    out.write(buf.data(), buf.size());
    out.finish();
    if (progress)
        progress->done = count;
    return rows;
}

} // namespace melodrion::exchange
