/*
 * Tells whether a catalogue already holds an entry equal to a given one in chosen fields. The
 * constructor reads the entries block by block, turns the key fields of each into a 64-bit digest
 * and sorts the digests with their entry numbers. holds then searches that list and reads back the
 * entries whose digest matches, since different entries can share one.
 */
#include "known_entries.h"

#include <algorithm>
#include <cstring>

namespace melodrion::exchange {

KnownEntries::KnownEntries(const std::filesystem::path& catalogue, std::int64_t entries, std::vector<Field> key)
    : m_key(std::move(key))
{
    if (m_key.empty())
        for (std::size_t f = 0; f < FieldCount; ++f)
            m_key.push_back(static_cast<Field>(f));
    // With no entries m_file stays null; holds does not reach it then, as the digest list is
    // empty.
    if (entries <= 0)
        return;
    m_file = std::make_unique<RecordFile>(catalogue, RecordFile::ReadOnly{});
    m_digests.reserve(static_cast<std::size_t>(entries));
    constexpr std::size_t Block = 2048;
    std::vector<char> block(Block * RecordLength);
    for (std::int64_t first = 0; first < entries; first += Block) {
        // For 5000 entries the blocks begin at 0, 2048 and 4096, and the last takes 904.
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(Block, entries - first));
        const std::size_t got = m_file->readBytes(static_cast<std::uint64_t>(first) * RecordLength, block.data(),
                                                  n * RecordLength);
        std::memset(block.data() + got, 0, n * RecordLength - got); // what a partial last entry lacks
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t d = digest(block.data() + i * RecordLength);
            m_digests.push_back({static_cast<std::uint32_t>(d >> 32), static_cast<std::uint32_t>(d),
                                 static_cast<std::int32_t>(first + i)});
        }
    }
    std::sort(m_digests.begin(), m_digests.end());
}

// The result depends on the order of the fields in m_key, so the key must not change once the
// constructor has made its digests.
std::uint64_t KnownEntries::digest(const char* entry) const
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (Field f : m_key) {
        const FieldLayout& l = kFieldLayout[static_cast<std::size_t>(f)];
        for (std::size_t i = 0; i < l.width; ++i)
            h = (h ^ static_cast<unsigned char>(entry[l.offset + i])) * 0x100000001b3ull;
    }
    return h;
}

bool KnownEntries::same(const char* a, const char* b) const
{
    for (Field f : m_key) {
        const FieldLayout& l = kFieldLayout[static_cast<std::size_t>(f)];
        if (std::memcmp(a + l.offset, b + l.offset, l.width) != 0)
            return false;
    }
    return true;
}

bool KnownEntries::holds(const char* entry) const
{
    const std::uint64_t h = digest(entry);
    // Entry -1 sorts before every real number, so lower_bound lands on the first entry with this
    // digest and the loop can walk the whole run.
    const Known probe{static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(h), -1};
    auto it = std::lower_bound(m_digests.begin(), m_digests.end(), probe);
    char old[RecordLength];
    for (; it != m_digests.end() && it->digest() == h; ++it) {
        const std::size_t got =
            m_file->readBytes(static_cast<std::uint64_t>(it->entry) * RecordLength, old, RecordLength);
        // Filled with zeros as in the constructor, so that a short last entry is compared by the
        // same bytes its digest was made from.
        std::memset(old + got, 0, RecordLength - got);
        if (same(old, entry))
            return true;
    }
    return false;
}

} // namespace melodrion::exchange
