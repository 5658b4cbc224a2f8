#include "catalog_record.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

namespace melodrion {

CatalogRecord::CatalogRecord() { m_bytes.fill(' '); }

std::string_view CatalogRecord::field(Field f) const
{
    const auto& l = kFieldLayout[static_cast<std::size_t>(f)];
    return {m_bytes.data() + l.offset, l.width};
}

std::string CatalogRecord::shown(Field f) const { return std::string(shownText(field(f))); }

std::string_view shownText(std::string_view v)
{
    // What lies past the file's end reads as zero bytes; they show as nothing.
    while (!v.empty() && v.back() == '\0')
        v.remove_suffix(1);
    // Most fields are mostly blanks: the trailing ones are passed over sixteen at a time.
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    while (v.size() >= 16) {
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.data() + v.size() - 16));
        const unsigned notBlank = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(tail, blank))) & 0xFFFFu;
        if (notBlank != 0) {
            v.remove_suffix(static_cast<std::size_t>(__builtin_clz(notBlank) - 16));
            break;
        }
        v.remove_suffix(16);
    }
#endif
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    while (!v.empty() && v.front() == ' ')
        v.remove_prefix(1);
    return v;
}

void CatalogRecord::store(Field f, std::string_view text)
{
    const auto& l = kFieldLayout[static_cast<std::size_t>(f)];
    std::size_t n = std::min(text.size(), l.width);
    std::copy_n(text.data(), n, m_bytes.data() + l.offset);
    std::fill_n(m_bytes.data() + l.offset + n, l.width - n, ' ');
}

void CatalogRecord::makeNew()
{
    m_bytes.fill(' ');
    store(Field::Identity, NewEntryIdentity);
}

void CatalogRecord::makeDeleted()
{
    m_bytes.fill(' ');
    store(Field::Identity, DeletedMarker);
}

std::string_view trimBlanks(std::string_view text)
{
    // A stored field mostly ends in a long run of blanks: it is passed eight bytes at a time.
    constexpr std::uint64_t EightBlanks = 0x2020202020202020;
    const char* b = text.data();
    const char* e = b + text.size();
    for (std::uint64_t w = 0; e - b >= 8; e -= 8) {
        std::memcpy(&w, e - 8, 8);
        if (w != EightBlanks)
            break;
    }
    while (e > b && e[-1] == ' ')
        --e;
    while (b < e && *b == ' ')
        ++b;
    return {b, static_cast<std::size_t>(e - b)};
}

} // namespace melodrion
