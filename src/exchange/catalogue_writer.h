#pragma once

#include "framework/file_set.h"
#include "known_entries.h"
#include "storage/catalog_record.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace melodrion::exchange {

// Writes a record file anew beside itself: the entries it held (unless they are replaced), then the
// added ones; finish() puts it in place. Until then, and whenever anything fails, the old file
// stays as it was. The old entries keep their numbers: a partial last entry is filled out with zero
// bytes, as the desktop fills it on its next write, and bytes too few to count as an entry are
// where the first added entry goes, as with the desktop's New.
class CatalogueWriter {
public:
    CatalogueWriter(std::filesystem::path path, bool replace, bool dryRun);
    ~CatalogueWriter();

    std::int64_t entriesBefore() const { return m_before; }
    std::int64_t entriesAfter() const { return m_kept + m_added; }
    std::uint32_t droppedTail() const { return m_added > 0 || m_replace ? m_tail : 0; }

    // From now on, entries equal to one the catalogue held (in the fields of `key`, all six when
    // empty) are left out by add().
    void leaveOutKnown(std::vector<Field> key);
    std::int64_t leftOut() const { return m_leftOut; }

    // Returns how many were left out.
    std::size_t add(const CatalogRecord& record);
    // Adds `count` whole entries lying one after the other.
    std::size_t add(const char* entries, std::size_t count);
    // Puts the new file in place; false when there was nothing to change (no entry to add, nothing
    // replaced) or on a dry run. Fails, leaving the old file, when the old file changed meanwhile.
    bool finish();

private:
    void addRun(const char* entries, std::size_t count);
    void begin(); // makes the new file and copies the kept entries into it, once; nothing on a dry run
    // Reads the old entries from the file at the path, copying them into the new file when asked;
    // returns a digest of their bytes.
    std::uint64_t readOld(bool copy);

    std::filesystem::path m_path;
    bool m_replace, m_dryRun;
    std::optional<struct stat> m_seen; // the old file as it was first looked at
    std::int64_t m_before = 0, m_kept = 0, m_added = 0;
    std::uint32_t m_tail = 0;
    std::uint64_t m_digest = 0; // of the old entries as they were copied
    std::unique_ptr<ReplaceBeside> m_out;
    std::unique_ptr<KnownEntries> m_known;
    std::int64_t m_leftOut = 0;
};

} // namespace melodrion::exchange
