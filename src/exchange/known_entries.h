#pragma once

#include "storage/catalog_record.h"
#include "storage/record_file.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace melodrion::exchange {

// The entries a catalogue holds, by the fields that make two entries the same (all six when none
// are named), so that an import can leave out rows that are there already. Keeps a digest and the
// number of every entry (12 bytes an entry); a digest found is checked against the entry itself.
class KnownEntries {
public:
    KnownEntries(const std::filesystem::path& catalogue, std::int64_t entries, std::vector<Field> key);

    // Whether the catalogue holds an entry equal to these 455 bytes in the key's fields.
    bool holds(const char* entry) const;

private:
    std::uint64_t digest(const char* entry) const;
    bool same(const char* a, const char* b) const;

    std::vector<Field> m_key;
    std::unique_ptr<RecordFile> m_file;
    // A digest and its entry's number in three 4-byte words, 12 bytes (a pair of a 64-bit digest
    // and a number would be padded to 16).
    struct Known {
        std::uint32_t high, low;
        std::int32_t entry;

        std::uint64_t digest() const { return static_cast<std::uint64_t>(high) << 32 | low; }
        bool operator<(const Known& o) const
        {
            return high != o.high ? high < o.high : low != o.low ? low < o.low : entry < o.entry;
        }
    };
    static_assert(sizeof(Known) == 12);
    std::vector<Known> m_digests; // sorted
};

} // namespace melodrion::exchange
