/*
 * Builds the new contents of a record file in a second file and swaps it in only at the end. The
 * constructor looks at the old file and fixes how many of its entries stay; the first entry added
 * makes begin() open the new file and copy those entries, taking a digest of their bytes. add()
 * passes entries on to addRun(), which counts and writes them, and finish() looks at the old file
 * again and commits only if it finds no change. A dry run keeps the counts but writes nothing.
 */
#include "catalogue_writer.h"

#include "import.h"
#include "framework/errors.h"
#include "storage/record_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace melodrion::exchange {

namespace {

// The inode tells a file put in the old one's place by a rename, even one of equal size and time.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

CatalogueWriter::CatalogueWriter(std::filesystem::path path, bool replace, bool dryRun)
    : m_path(std::move(path)), m_replace(replace), m_dryRun(dryRun)
{
    struct stat st {};
    if (::stat(m_path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw Failure(Condition::General, m_path.string() + " is not a record file: it is not a regular file");
        m_seen = st;
        const auto bytes = static_cast<std::uint64_t>(st.st_size);
        m_before = RecordFile::countFor(bytes, false);
        if (!m_replace)
            m_kept = m_before;
        // A remainder under half a record is a tail too short to count as an entry. Were records
        // 10 bytes long, 23 bytes would leave a tail of 3, while with 27 the 7 left over set no
        // tail.
        if (bytes % RecordLength < (RecordLength + 1) / 2)
            m_tail = static_cast<std::uint32_t>(bytes % RecordLength);
    } else if (errno != ENOENT) {
        throwErrno("cannot read " + m_path.string(), errno);
    }
}

CatalogueWriter::~CatalogueWriter() = default;

void CatalogueWriter::begin()
{
    if (m_dryRun || m_out)
        return;
    m_out = std::make_unique<ReplaceBeside>(m_path);
    if (m_kept == 0)
        return;
    m_digest = readOld(true);
}

std::uint64_t CatalogueWriter::readOld(bool copy)
{
    const RecordFile old(m_path, RecordFile::ReadOnly{});
    const std::uint64_t keep = static_cast<std::uint64_t>(m_kept) * RecordLength;
    std::vector<char> block(1 << 20);
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint64_t at = 0; at < keep;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), keep - at));
        const std::size_t got = old.readBytes(at, block.data(), want);
        std::memset(block.data() + got, 0, want - got); // the missing part of a partial last entry
        if (copy)
            m_out->write(block.data(), want);
        // Eight bytes at a time: the digest costs little beside the read.
        std::size_t i = 0;
        // Both passes cut the same length into the same blocks, so they fold the same words: 19
        // bytes go in as two words and three single bytes.
        for (; i + 8 <= want; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, block.data() + i, 8);
            h = (h ^ w) * 0x100000001b3ull;
        }
        for (; i < want; ++i)
            h = (h ^ static_cast<unsigned char>(block[i])) * 0x100000001b3ull;
        at += want;
    }
    return h;
}

void CatalogueWriter::leaveOutKnown(std::vector<Field> key)
{
    m_known = std::make_unique<KnownEntries>(m_path, m_replace ? 0 : m_before, std::move(key));
}

std::size_t CatalogueWriter::add(const CatalogRecord& record) { return add(record.bytes(), 1); }

std::size_t CatalogueWriter::add(const char* entries, std::size_t count)
{
    if (m_known) {
        // The entries to keep, in runs between those left out.
        std::size_t left = 0, run = 0;
        // The pass at i == count hands on the last run. Of four entries with the third known, i =
        // 2 adds entries 0 and 1 and sets run to 3, and i = 4 adds entry 3.
        for (std::size_t i = 0; i <= count; ++i) {
            if (i < count && !m_known->holds(entries + i * RecordLength))
                continue;
            if (i > run)
                addRun(entries + run * RecordLength, i - run);
            if (i < count)
                ++left;
            run = i + 1;
        }
        m_leftOut += static_cast<std::int64_t>(left);
        return left;
    }
    addRun(entries, count);
    return 0;
}

void CatalogueWriter::addRun(const char* entries, std::size_t count)
{
    begin();
    if (m_kept + m_added + static_cast<std::int64_t>(count) > INT32_MAX)
        throw ImportError("too many entries: a record file holds at most 2147483647");
    m_added += static_cast<std::int64_t>(count);
    if (m_dryRun)
        return;
    m_out->write(entries, count * RecordLength);
}

bool CatalogueWriter::finish()
{
    if (m_dryRun || (m_added == 0 && !m_replace))
        return false;
    // With replace and no entry added, nothing has opened the new file yet; this makes it, so that
    // an empty catalogue takes the old one's place.
    begin();
    // The desktop program writes its entries straight into the file it holds open. Had it written
    // one since the file was read, replacing the file now would lose that entry.
    struct stat now {};
    const bool exists = ::stat(m_path.c_str(), &now) == 0;
    // The times may not tell a change made in the same few milliseconds: the old entries are read
    // again as well.
    bool changed = exists != m_seen.has_value() || (exists && !sameFile(now, *m_seen));
    if (!changed && m_kept > 0) {
        changed = readOld(false) != m_digest;
    }
    if (changed)
        throw ImportError(m_path.string() +
                          " changed while the import ran (was an entry saved in the desktop program?); it is left "
                          "as it is now and nothing was imported");
    m_out->commit();
    return true;
}

} // namespace melodrion::exchange
