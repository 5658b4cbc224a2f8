#pragma once

#include "record_file.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace melodrion {

// Reads the record file forward for the scans that examine entry after entry. The entries are
// seen where the system's file cache holds them, through one mapping of the whole file that every
// scanner of the file shares, so nothing is copied and memory use does not grow with the
// catalogue. A scanner holds a block of EntriesPerBlock entries (4 MB) of it at a time. (Mapping
// and unmapping a block at a time would make every unmapping wait for every other thread of the
// program.) The mapping is read in large pieces, so that a file not yet in the system's cache
// comes in at about the pace of a plain sequential read.
//
// A block reflects the file as it was when it was read: a write through the RecordFile while a
// block is held keeps a copy of that block first; whoever writes calls forget() afterwards to see
// the new bytes. (The file must not be cut short by another program while it is scanned.)
// Scanners of one file may be made, used and dropped on several threads, each scanner on one.
// The whole file mapped at once, as long as it was then; unmapped when the last scanner using it
// lets go (a file grown since is mapped anew, beside it).
struct RecordMapping {
    const char* bytes = nullptr;
    std::uint64_t length = 0;
    RecordMapping(const char* b, std::uint64_t n) : bytes(b), length(n) {}
    ~RecordMapping();
    RecordMapping(const RecordMapping&) = delete;
    RecordMapping& operator=(const RecordMapping&) = delete;
};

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

    // How much of the file the system's cache holds, from 0 to 1; 1 when the system cannot tell.
    // A walk of a file that must come from the disk does better on fewer threads: many threads
    // bringing pages in at once mostly wait for one another.
    static double cachedShare(const RecordFile& file);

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
    // Drops the mapped block held.
    void letGo();

    const RecordFile& m_file;
    const char* m_base = nullptr;
    std::int64_t m_first = 0, m_end = 0; // the entries held; both 0: none
    std::int64_t m_lastEnd = 0;          // where the last block or piece read ended, kept by forget()
    std::shared_ptr<const RecordMapping> m_map; // the mapping the block held lies in
    std::vector<char> m_copy; // a block that is not mapped: read, kept as read, or past the end
};

} // namespace melodrion
