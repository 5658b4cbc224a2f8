#include "record_scanner.h"

#include "framework/errors.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace melodrion {

RecordMapping::~RecordMapping() { ::munmap(const_cast<char*>(bytes), length); }

namespace {

// The file's mapping, when it reaches byte `end`: the one the scanners share, or, when the file
// has grown past it, a new one of the whole file as it is now. Null when the system cannot map it.
std::shared_ptr<const RecordMapping> mappingTo(const RecordFile& file, std::shared_ptr<const RecordMapping>& shared,
                                               std::mutex& lock, std::uint64_t end)
{
    const std::lock_guard hold(lock);
    if (shared && shared->length >= end)
        return shared;
    const std::uint64_t length = file.length();
    if (length < end)
        return nullptr;
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, file.descriptor(), 0);
    if (map == MAP_FAILED)
        return nullptr;
    // In large pieces: a fault then reads 2 MB of a file not yet in the system's cache at once, and
    // maps as much of one that is, in place of a page of 4 KB at a time. (Advice to read ahead
    // costs more here: the system reads it a page at a time.)
    ::madvise(map, length, MADV_HUGEPAGE);
    try {
        shared = std::make_shared<const RecordMapping>(static_cast<const char*>(map), length);
    } catch (...) {
        ::munmap(map, length);
        return nullptr;
    }
    return shared;
}

} // namespace

double RecordScanner::cachedShare(const RecordFile& file)
{
    // cachestat(2), of Linux 6.5 on; the headers of older systems do not name it.
    struct Range {
        std::uint64_t offset, length;
    };
    struct Stat {
        std::uint64_t cache, dirty, writeback, evicted, recentlyEvicted;
    };
    constexpr long CachestatCall = 451;
    const std::uint64_t length = file.length();
    if (length == 0)
        return 1;
    const Range range{0, length};
    Stat stat{};
    if (::syscall(CachestatCall, file.descriptor(), &range, &stat, 0) != 0)
        return 1;
    static const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return std::min(1.0, static_cast<double>(stat.cache) / static_cast<double>((length + page - 1) / page));
}

RecordScanner::RecordScanner(const RecordFile& file) : m_file(file)
{
    const std::lock_guard lock(m_file.m_scannersLock);
    m_file.m_scanners.push_back(this);
}

RecordScanner::~RecordScanner()
{
    letGo();
    const std::lock_guard lock(m_file.m_scannersLock);
    auto& s = m_file.m_scanners;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

void RecordScanner::letGo()
{
    if (!m_map)
        return;
    // The block walked is let go of in this program's memory (the system's cache keeps it, and a
    // scanner still reading there sees it again from there), so that the memory a walk holds does
    // not grow with the file. In whole pieces of 2 MB, as the mapping is read: the pieces at both
    // ends go too, though a scanner beside this one may be reading there (it finds them again),
    // since what it read there before this one lets go is let go of by nobody else.
    constexpr std::uint64_t Piece = 2 << 20;
    static const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const auto start = static_cast<std::uint64_t>(m_base - m_map->bytes);
    const std::uint64_t from = start / Piece * Piece;
    const std::uint64_t to = std::min((start + static_cast<std::uint64_t>(m_end - m_first) * RecordLength + Piece - 1) /
                                          Piece * Piece,
                                      (m_map->length + page - 1) / page * page);
    if (to > from)
        ::madvise(const_cast<char*>(m_map->bytes) + from, to - from, MADV_DONTNEED);
    m_map.reset();
}

void RecordScanner::forget()
{
    // A mapped block shows the file as it is, so it may stay: only a block kept as it was read
    // (or read, or past the end) is dropped.
    if (m_map)
        return;
    m_base = nullptr;
    m_first = m_end = 0;
}

void RecordScanner::keepAsRead()
{
    if (!m_map)
        return;
    m_copy.assign(m_base, m_base + static_cast<std::size_t>(m_end - m_first) * RecordLength);
    m_map.reset();
    m_base = m_copy.data();
}

void RecordScanner::fill(std::int32_t first)
{
    letGo();
    m_base = nullptr;
    m_first = m_end = 0;
    if (first < 1)
        throw Failure(Condition::BadRecordNumber, "Bad record number");
    const std::uint64_t at = static_cast<std::uint64_t>(first - 1) * RecordLength;
    const std::uint64_t length = m_file.length();
    const std::uint64_t whole = length > at ? (length - at) / RecordLength : 0;
    if (whole == 0) {
        // The last part of an entry, or nothing: read, the rest zero bytes.
        m_copy.assign(RecordLength, '\0');
        m_file.readBytes(at, m_copy.data(), RecordLength);
        m_base = m_copy.data();
        m_first = first;
        m_end = static_cast<std::int64_t>(first) + 1;
        return;
    }
    // A walk that jumps far (to the next entry that the threads looking ahead found to match, or to
    // the entry a count shows every few thousand) needs an entry here and there: a few entries are
    // read for it. Holding 4 MB for one of them would cost more, above all letting go of it, which
    // waits for every other thread of the program. A walk that goes on near where it was holds a block.
    const std::int64_t from = m_lastEnd > 0 ? m_lastEnd : 1;
    const bool near = first >= from && first - from < NearEntries;
    const auto entries = static_cast<std::size_t>(std::min<std::uint64_t>(whole, near ? EntriesPerBlock : PieceEntries));
    // A mapped block shows another program's save as it is written: beside a writer, a copy.
    if (near && !m_file.guardsReads()) {
        const std::uint64_t end = at + entries * RecordLength;
        m_map = mappingTo(m_file, m_file.m_mapping, m_file.m_scannersLock, end);
        if (m_map)
            m_base = m_map->bytes + at;
    }
    if (!m_base) {
        // The few entries of a far jump, or a block of a file the system cannot map.
        m_copy.assign(entries * RecordLength, '\0');
        m_file.readBytes(at, m_copy.data(), m_copy.size());
        m_base = m_copy.data();
    }
    m_first = first;
    m_end = m_lastEnd = static_cast<std::int64_t>(first) + static_cast<std::int64_t>(entries);
}

} // namespace melodrion
