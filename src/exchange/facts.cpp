#include "facts.h"

#include "parts_walk.h"

#include "framework/codepage.h"
#include "catalogue/media_counter.h"
#include "storage/record_scanner.h"

#include <array>
#include <cstring>
#include <vector>

namespace melodrion::exchange {

namespace {

// 1 for the bytes a sound catalogue never holds: zero bytes and the code page's undefined ones.
std::array<unsigned char, 256> buildOddBytes()
{
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = b == 0 || !codepage::isDefined(static_cast<unsigned char>(b));
    return t;
}

// Whether the bytes may hold a zero byte or one the code page leaves undefined. Words of eight
// bytes without a zero byte and without a byte from 0x80 up (blanks, Latin text) are passed at once.
bool mayHoldOddBytes(const char* p, std::size_t n, const std::array<unsigned char, 256>& odd)
{
    constexpr std::uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if ((((w - Ones) & ~w) | w) & Highs) {
            unsigned char any = 0;
            for (std::size_t k = i; k < i + 8; ++k)
                any |= odd[static_cast<unsigned char>(p[k])];
            if (any)
                return true;
        }
    }
    unsigned char any = 0;
    for (; i < n; ++i)
        any |= odd[static_cast<unsigned char>(p[i])];
    return any != 0;
}

bool allBlank(const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != ' ')
            return false;
    return true;
}

bool shownIs(const char* field, std::size_t width, std::string_view text)
{
    std::size_t b = 0, e = width;
    while (e > 0 && (field[e - 1] == ' ' || field[e - 1] == '\0'))
        --e;
    while (b < e && field[b] == ' ')
        ++b;
    return std::string_view(field + b, e - b) == text;
}

// The counts of one part of the file, and its odd bytes up to a number kept (a part with more
// is looked through again when its turn comes, so that memory stays small however odd the file).
struct PartFacts {
    std::int64_t first = 0, last = 0;
    std::int64_t deleted = 0, newEmpty = 0, media = 0, undefinedBytes = 0, zeroBytes = 0;
    std::vector<Finding> findings;
    bool moreFindings = false;
};

constexpr std::size_t KeptFindings = 4096;

// Looks at entry n; `present` is how much of it the file holds. Each odd byte goes to `odd`.
template <class Odd>
void examineEntry(const char* e, std::int64_t n, std::size_t present, PartFacts& part, Odd&& odd)
{
    static const std::array<unsigned char, 256> oddBytes = buildOddBytes();
    const std::size_t identityWidth = fieldWidth(Field::Identity);
    if (shownIs(e, identityWidth, DeletedMarker))
        ++part.deleted;
    else if (shownIs(e, identityWidth, NewEntryIdentity) && allBlank(e + identityWidth, RecordLength - identityWidth))
        ++part.newEmpty;
    if (!mayHoldOddBytes(e, present, oddBytes))
        return;
    for (std::size_t f = 0; f < FieldCount; ++f) {
        const FieldLayout& l = kFieldLayout[f];
        for (std::size_t i = l.offset; i < l.offset + l.width && i < present; ++i) {
            const auto b = static_cast<unsigned char>(e[i]);
            if (!oddBytes[b])
                continue;
            const auto kind = b == 0 ? Finding::Kind::ZeroByte : Finding::Kind::UndefinedByte;
            ++(b == 0 ? part.zeroBytes : part.undefinedBytes);
            odd(Finding{kind, n, static_cast<Field>(f), i - l.offset + 1, b});
        }
    }
}

} // namespace

CatalogueFacts examineCatalogue(const RecordFile& file, const std::function<void(const Finding&)>& finding,
                                const std::string& mediaFilter, Progress* progress)
{
    CatalogueFacts facts;
    facts.bytes = file.length();
    facts.wholeEntries = facts.bytes / RecordLength;
    facts.tailBytes = static_cast<std::uint32_t>(facts.bytes % RecordLength);
    facts.entries = RecordFile::countFor(facts.bytes, false);
    if (progress)
        progress->total = facts.entries;

    // A partial last entry is looked at only as far as the file holds it.
    const auto presentOf = [&](std::int64_t n) {
        return static_cast<std::uint64_t>(n) <= facts.wholeEntries ? RecordLength : std::size_t{facts.tailBytes};
    };
    constexpr std::int64_t PartEntries = 8192;
    const bool wanted = static_cast<bool>(finding);
    walkInParts<PartFacts>(
        file, facts.entries, PartEntries,
        [&](std::int64_t first, std::int64_t last, RecordScanner& scanner, PartFacts& part) {
            part.first = first;
            part.last = last;
            // The media that begin in the part, by a counter that has seen the entry before it.
            MediaCounter media(mediaFilter);
            if (first > 1)
                media.add(scanner.entry(static_cast<std::int32_t>(first - 1)));
            const std::int64_t before = media.running();
            for (std::int64_t n = first; n <= last; ++n) {
                const char* e = scanner.entry(static_cast<std::int32_t>(n));
                media.add(e);
                examineEntry(e, n, presentOf(n), part, [&](const Finding& x) {
                    if (!wanted)
                        return;
                    if (part.findings.size() < KeptFindings)
                        part.findings.push_back(x);
                    else
                        part.moreFindings = true;
                });
            }
            part.media = media.running() - before;
        },
        [&](PartFacts& part) {
            facts.deleted += part.deleted;
            facts.newEmpty += part.newEmpty;
            facts.media += part.media;
            facts.undefinedBytes += part.undefinedBytes;
            facts.zeroBytes += part.zeroBytes;
            if (wanted && !part.moreFindings) {
                for (const Finding& x : part.findings)
                    finding(x);
            } else if (wanted) {
                RecordScanner scanner(file);
                PartFacts again;
                for (std::int64_t n = part.first; n <= part.last; ++n)
                    examineEntry(scanner.entry(static_cast<std::int32_t>(n)), n, presentOf(n), again, finding);
            }
            if (progress)
                progress->done.store(part.last, std::memory_order_relaxed);
        });
    // Without a filter the medium still open at the end counts too.
    if (mediaFilter.empty() && facts.entries > 0)
        ++facts.media;
    if (progress)
        progress->done = facts.entries;
    return facts;
}

} // namespace melodrion::exchange
