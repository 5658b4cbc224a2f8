#include "resort.h"

#include "framework/codepage.h"
#include "framework/errors.h"
#include "framework/safe_copy.h"
#include "storage/catalog_record.h"
#include "storage/record_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include <sys/mman.h>

namespace melodrion {

namespace {

// The primary weight of every byte, as codepage::sortKey gives it. Only the zero byte weighs zero.
const std::array<unsigned char, 256>& weights()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] =
                static_cast<unsigned char>(codepage::sortKey(std::string(1, static_cast<char>(b)))[0]);
        return t;
    }();
    return table;
}

// An entry's sort key cut short: its first sixteen weights (zero-filled past the text's end), then
// for a shorter text its bytes (zero-filled), then the entry's place, so that equal keys keep their
// order. For texts without zero bytes, cut keys that differ order as the whole keys do, and a text
// of fewer than sixteen bytes is wholly in its cut key; only longer texts whose cut keys tie are
// put in order afterwards by their whole keys.
constexpr std::size_t CutLength = 16;

struct CutKey {
    std::uint64_t part[2 * CutLength / 8]; // the weights, then the bytes, eight to a number
    std::uint32_t entry;
    std::uint32_t longer; // 1: the text may go on past its cut key
};
static_assert(sizeof(CutKey) == 40);

bool operator<(const CutKey& a, const CutKey& b)
{
    for (std::size_t i = 0; i < std::size(a.part); ++i)
        if (a.part[i] != b.part[i])
            return a.part[i] < b.part[i];
    return a.entry < b.entry;
}

bool sameCut(const CutKey& a, const CutKey& b) { return std::equal(a.part, std::end(a.part), b.part); }

// The sort field of each entry of an image of the file, blanks trimmed.
class Fields {
public:
    Fields(const char* image, FieldLayout layout) : m_image(image), m_layout(layout) {}

    std::string_view operator[](std::uint32_t entry) const
    {
        const char* f = m_image + static_cast<std::size_t>(entry) * RecordLength + m_layout.offset;
        std::size_t begin = 0, end = m_layout.width;
        while (begin < end && f[begin] == ' ')
            ++begin;
        while (end > begin && f[end - 1] == ' ')
            --end;
        return {f + begin, end - begin};
    }

    void prefetch(std::uint32_t entry) const
    {
        const char* f = m_image + static_cast<std::size_t>(entry) * RecordLength + m_layout.offset;
        __builtin_prefetch(f);
        __builtin_prefetch(f + m_layout.width - 1);
    }

private:
    const char* m_image;
    FieldLayout m_layout;
};

// The whole key of a text, as codepage::sortKey makes it: the weights, a zero byte, the text.
std::size_t wholeKey(std::string_view text, unsigned char* into)
{
    const auto& w = weights();
    for (std::size_t i = 0; i < text.size(); ++i)
        into[i] = w[static_cast<unsigned char>(text[i])];
    into[text.size()] = 0;
    std::memcpy(into + text.size() + 1, text.data(), text.size());
    return text.size() * 2 + 1;
}

CutKey cutKey(std::string_view text, std::uint32_t entry)
{
    const auto& w = weights();
    unsigned char cut[2 * CutLength] = {};
    const bool longer = text.size() >= CutLength;
    const std::size_t n = std::min(text.size(), CutLength);
    for (std::size_t i = 0; i < n; ++i)
        cut[i] = w[static_cast<unsigned char>(text[i])];
    if (!longer)
        std::memcpy(cut + CutLength, text.data(), n);
    CutKey key{{}, entry, longer ? 1u : 0u};
    for (std::size_t i = 0; i < sizeof cut; ++i)
        key.part[i / 8] = key.part[i / 8] << 8 | cut[i];
    return key;
}

// Puts a run of entries whose cut keys tie, in the order of their places, in the order of their
// whole keys. Each entry's whole key is made once, so the entries are read once each.
void orderByWholeKeys(CutKey* first, CutKey* end, const Fields& fields)
{
    constexpr std::size_t Stride = 2 * 115 + 2;
    const auto n = static_cast<std::size_t>(end - first);
    std::vector<unsigned char> whole(n * Stride);
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char* k = whole.data() + i * Stride;
        k[0] = static_cast<unsigned char>(wholeKey(fields[first[i].entry], k + 1));
        order[i] = static_cast<std::uint32_t>(i);
    }
    // Lengths are at most 231, so they fit the byte in front of each key.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const unsigned char* ka = whole.data() + a * Stride;
        const unsigned char* kb = whole.data() + b * Stride;
        const int c = std::memcmp(ka + 1, kb + 1, std::min(ka[0], kb[0]));
        return c != 0 ? c < 0 : ka[0] < kb[0];
    });
    std::vector<CutKey> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = first[order[i]];
    std::copy(sorted.begin(), sorted.end(), first);
}

// The file's bytes, mapped read-only: the pages are the system's file cache itself, so nothing
// is copied or allocated for them (fresh memory costs more than the whole sort on some machines).
// The mapping reflects the file as it is; whoever cuts the file short while it is sorted ends the
// sort program, and the old file stays as it was.
class Image {
public:
    Image(const RecordFile& file, std::uint64_t length, const std::filesystem::path& path) : m_length(length)
    {
        if (length == 0)
            return;
        void* at = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                          file.descriptor(), 0);
        if (at == MAP_FAILED)
            throwErrno("Cannot read " + path.string(), errno);
        m_bytes = static_cast<const char*>(at);
    }
    ~Image()
    {
        if (m_bytes)
            ::munmap(const_cast<char*>(m_bytes), static_cast<std::size_t>(m_length));
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    const char* get() const { return m_bytes; }

private:
    const char* m_bytes = nullptr;
    std::uint64_t m_length;
};

} // namespace

void resortRecordFile(const std::filesystem::path& path, SortBy by, const ResortProgress& progress)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw Failure(Condition::FileNotFound, "File not found: " + path.string());
    const RecordFile file(path);
    const std::uint64_t length = file.length();
    const std::uint64_t whole = length / RecordLength;
    if (whole > static_cast<std::uint64_t>(INT32_MAX))
        throw Failure(Condition::General, "Too many entries in " + path.string());
    const auto count = static_cast<std::uint32_t>(whole);
    const FieldLayout layout = kFieldLayout[static_cast<std::size_t>(by == SortBy::Composer ? Field::Composer
                                                                                             : Field::Identity)];

    // One pass over the whole file, one sort of compact keys, one write in large pieces: the file's
    // pages mapped and 16 bytes an entry besides.
    const Image image(file, length, path);
    if (progress)
        progress(ResortStage::Reading, length, length);
    const Fields fields(image.get(), layout);

    std::vector<CutKey> keys(count);
    bool zeroBytes = false;
    for (std::uint32_t e = 0; e < count; ++e) {
        constexpr std::uint32_t Ahead = 16;
        if (e + Ahead < count)
            fields.prefetch(e + Ahead);
        const std::string_view text = fields[e];
        keys[e] = cutKey(text, e);
        zeroBytes = zeroBytes || std::memchr(text.data(), 0, text.size()) != nullptr;
    }
    // A zero byte in a text would let cut keys order otherwise than whole keys: such a file is
    // sorted by whole keys alone.
    if (zeroBytes)
        for (auto& k : keys)
            k = {{}, k.entry, 1};
    std::sort(keys.begin(), keys.end());
    // The runs of keys whose cut keys tie and whose texts may go on past the cut: their entries are
    // read again. A key alone in its run is in its place whatever its text holds past the cut.
    std::vector<std::pair<std::size_t, std::size_t>> ties;
    for (std::size_t first = 0; first < keys.size();) {
        std::size_t end = first + 1;
        while (end < keys.size() && sameCut(keys[first], keys[end]))
            ++end;
        bool anyLonger = false;
        for (std::size_t i = first; i < end && !anyLonger && end - first > 1; ++i)
            anyLonger = keys[i].longer != 0;
        if (anyLonger)
            ties.emplace_back(first, end);
        first = end;
    }
    // Their entries are all over the file: asking for those of the runs ahead hides most of the
    // waiting for memory.
    constexpr std::size_t RunsAhead = 4;
    auto askFor = [&](std::size_t run) {
        if (run < ties.size())
            for (std::size_t i = ties[run].first; i < ties[run].second; ++i)
                fields.prefetch(keys[i].entry);
    };
    for (std::size_t run = 0; run < RunsAhead; ++run)
        askFor(run);
    for (std::size_t run = 0; run < ties.size(); ++run) {
        askFor(run + RunsAhead);
        orderByWholeKeys(keys.data() + ties[run].first, keys.data() + ties[run].second, fields);
    }
    if (progress)
        progress(ResortStage::Sorting, length, length);

    ReplaceBeside out(path);
    out.output().letGoOfWrittenPages();
    constexpr std::size_t Batch = 8192; // entries a write: 3.7 MB
    std::vector<char> buffer(Batch * RecordLength);
    std::size_t held = 0;
    std::uint64_t written = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The entries are gathered from all over the file: asking for them a little ahead hides
        // most of the waiting for memory.
        constexpr std::size_t Ahead = 8;
        if (i + Ahead < keys.size()) {
            const char* next = image.get() + static_cast<std::size_t>(keys[i + Ahead].entry) * RecordLength;
            for (std::size_t line = 0; line < RecordLength + 64; line += 64)
                __builtin_prefetch(next + line);
        }
        const CutKey& k = keys[i];
        std::memcpy(buffer.data() + held * RecordLength, image.get() + static_cast<std::size_t>(k.entry) * RecordLength,
                    RecordLength);
        if (++held == Batch) {
            out.write(buffer.data(), held * RecordLength);
            written += held * RecordLength;
            held = 0;
            if (progress)
                progress(ResortStage::Writing, written, length);
        }
    }
    out.write(buffer.data(), held * RecordLength);
    written += held * RecordLength;
    if (const std::uint64_t rest = length - whole * RecordLength) {
        out.write(image.get() + whole * RecordLength, static_cast<std::size_t>(rest));
        written += rest;
    }
    out.commit();
    if (progress)
        progress(ResortStage::Writing, written, length);
}

} // namespace melodrion
