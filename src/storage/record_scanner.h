#pragma once

#include "record_file.h"

#include <cstdint>
#include <memory>

namespace melodrion {

// Reads the record file forward for the scans that examine entry after entry, in blocks small
// enough to stay in the processor's cache: one read call brings in 144 entries, and memory use
// does not grow with the catalogue. (Blocks of megabytes read several times slower.)
//
// A block reflects the file as it was when it was read: whoever writes to the record file while
// a scanner is in use calls forget() afterwards.
class RecordScanner {
public:
    explicit RecordScanner(const RecordFile& file);
    ~RecordScanner();
    RecordScanner(const RecordScanner&) = delete;
    RecordScanner& operator=(const RecordScanner&) = delete;

    // The 455 bytes of entry n (n >= 1, else BadRecordNumber), valid until the next call or forget().
    // What lies past the end of the file reads as zero bytes, as RecordFile::read gives it; a failed
    // read fails as there.
    const char* entry(std::int32_t n)
    {
        if (n < m_first || n >= m_end)
            fill(n);
        return m_block.get() + static_cast<std::size_t>(n - m_first) * RecordLength;
    }
    // Drops the block held, so the next entry is read afresh from the file.
    void forget() { m_first = m_end = 0; }

    static constexpr std::int32_t EntriesPerBlock = 144; // 65520 bytes

private:
    void fill(std::int32_t first);

    const RecordFile& m_file;
    std::unique_ptr<char[]> m_block;
    std::int64_t m_first = 0, m_end = 0; // the entries held; both 0: none
};

} // namespace melodrion
