#pragma once

#include "record_file.h"

#include <cstdint>
#include <vector>

namespace melodrion {

// Reads the record file forward for the scans that examine entry after entry. The entries are
// seen where the system's file cache holds them, a block of EntriesPerBlock entries (4 MB) mapped
// at a time, so nothing is copied and memory use does not grow with the catalogue.
//
// A block reflects the file as it was when it was read: a write through the RecordFile while a
// block is held keeps a copy of that block first; whoever writes calls forget() afterwards to see
// the new bytes. (The file must not be cut short by another program while it is scanned.)
// Scanners of one file may be made, used and dropped on several threads, each scanner on one.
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
        const char* e = m_base + static_cast<std::size_t>(n - m_first) * RecordLength;
        // Scans go forward: the entries a little ahead are asked for now, so that they are in the
        // processor's cache when their turn comes.
        if (n + PrefetchAhead < m_end)
            prefetchEntry(e + PrefetchAhead * RecordLength);
        return e;
    }
    // Asks the processor for entry n's bytes, when they are in the block held: a walk that knows
    // which entry it reads next has them at hand when it gets there.
    void prefetch(std::int32_t n) const
    {
        if (n < m_first || n >= m_end)
            return;
        prefetchEntry(m_base + static_cast<std::size_t>(n - m_first) * RecordLength);
    }
    // Drops the block held, so the next entry is read afresh from the file. (A block still mapped
    // is the file itself and stays.)
    void forget();

    static constexpr std::int32_t EntriesPerBlock = 9216; // 4,193,280 bytes
    static constexpr std::int32_t PrefetchAhead = 16;
    // An entry asked for this far past the last block or more (or before it) is read with a few
    // entries after it, PieceEntries in all, instead of mapping a block.
    static constexpr std::int32_t NearEntries = 512;
    static constexpr std::int32_t PieceEntries = 8;

private:
    friend class RecordFile;
    static void prefetchEntry(const char* e)
    {
        for (std::size_t line = 0; line < RecordLength; line += 64)
            __builtin_prefetch(e + line);
    }
    void fill(std::int32_t first);
    // Called before the file is written: the block held becomes a copy of its own.
    void keepAsRead();
    void unmap();

    const RecordFile& m_file;
    const char* m_base = nullptr;
    std::int64_t m_first = 0, m_end = 0; // the entries held; both 0: none
    std::int64_t m_lastEnd = 0;          // where the last block or piece read ended, kept by forget()
    void* m_map = nullptr;
    std::size_t m_mapSize = 0;
    std::vector<char> m_copy; // a block that is not mapped: read, kept as read, or past the end
};

} // namespace melodrion
