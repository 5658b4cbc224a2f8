#include "facts.h"

#include "framework/codepage.h"
#include "catalogue/media_counter.h"
#include "storage/record_scanner.h"

#include <array>
#include <cstring>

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

} // namespace

CatalogueFacts examineCatalogue(const RecordFile& file, const std::function<void(const Finding&)>& finding,
                                const std::string& mediaFilter, Progress* progress)
{
    static const std::array<unsigned char, 256> odd = buildOddBytes();
    CatalogueFacts facts;
    facts.bytes = file.length();
    facts.wholeEntries = facts.bytes / RecordLength;
    facts.tailBytes = static_cast<std::uint32_t>(facts.bytes % RecordLength);
    facts.entries = RecordFile::countFor(facts.bytes, false);
    if (progress)
        progress->total = facts.entries;

    const std::size_t identityWidth = fieldWidth(Field::Identity);
    const std::size_t restOffset = identityWidth;
    MediaCounter media(mediaFilter);
    RecordScanner scanner(file);
    for (std::int64_t n = 1; n <= facts.entries; ++n) {
        const char* e = scanner.entry(static_cast<std::int32_t>(n));
        // A partial last entry is looked at only as far as the file holds it.
        const std::size_t present = static_cast<std::uint64_t>(n) <= facts.wholeEntries ? RecordLength : facts.tailBytes;
        media.add(e);
        if (shownIs(e, identityWidth, DeletedMarker))
            ++facts.deleted;
        else if (shownIs(e, identityWidth, NewEntryIdentity) && allBlank(e + restOffset, RecordLength - restOffset))
            ++facts.newEmpty;

        if (mayHoldOddBytes(e, present, odd)) {
            for (std::size_t f = 0; f < FieldCount; ++f) {
                const FieldLayout& l = kFieldLayout[f];
                for (std::size_t i = l.offset; i < l.offset + l.width && i < present; ++i) {
                    const auto b = static_cast<unsigned char>(e[i]);
                    if (!odd[b])
                        continue;
                    const auto kind = b == 0 ? Finding::Kind::ZeroByte : Finding::Kind::UndefinedByte;
                    ++(b == 0 ? facts.zeroBytes : facts.undefinedBytes);
                    if (finding)
                        finding({kind, n, static_cast<Field>(f), i - l.offset + 1, b});
                }
            }
        }
        if (progress && (n & 4095) == 0)
            progress->done.store(n, std::memory_order_relaxed);
    }
    facts.media = media.total();
    if (progress)
        progress->done = facts.entries;
    return facts;
}

} // namespace melodrion::exchange
