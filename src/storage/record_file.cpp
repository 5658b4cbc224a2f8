#include "record_file.h"

#include "framework/catalogue_lock.h"
#include "framework/errors.h"
#include "framework/file_set.h"
#include "record_scanner.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace melodrion {

RecordFile::RecordFile(const std::filesystem::path& path) : m_path(path)
{
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        const int err = errno;
        // A file that is there but refuses writing (read-only, a read-only disk, a folder of that
        // name) is a write failure of its own: the catalogue in it is intact.
        if (err == EACCES || err == EPERM || err == EROFS || err == EISDIR || err == ETXTBSY)
            throw WriteFailure(path, err, "cannot open the record file for writing");
        throwErrno("cannot open " + path.string(), err);
    }
}

namespace {

// A lock on the bytes [at, at + count) of the record file: shared for a read, exclusive for a
// write. Open file description locks, so that they are another program's only.
void lockBytes(int fd, short type, std::uint64_t at, std::size_t count)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(at);
    fl.l_len = static_cast<off_t>(count);
    while (::fcntl(fd, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &fl) != 0 && errno == EINTR) {
    }
}

} // namespace

RecordFile::RecordFile(const std::filesystem::path& path, ReadOnly) : m_path(path), m_readOnly(true)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        std::error_code ec;
        if (err == ENOENT && !path.parent_path().empty() && !std::filesystem::is_directory(path.parent_path(), ec))
            throw Failure(Condition::PathNotFound, "Path not found: " + path.string());
        if (err == ENOENT)
            throw Failure(Condition::FileNotFound, "File not found: " + path.string());
        throwErrno("cannot open " + path.string(), err);
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        throw Failure(Condition::General, path.string() + " is not a file");
    }
}

RecordFile::~RecordFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::int32_t RecordFile::countFor(std::uint64_t bytes, bool raiseZero)
{
    std::uint64_t n = (bytes + RecordLength / 2) / RecordLength;
    if (n == 0 && raiseZero)
        n = 1;
    return n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
}

std::uint64_t RecordFile::length() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throwErrno("cannot read the length of the record file", errno);
    return static_cast<std::uint64_t>(st.st_size);
}

void RecordFile::read(std::int32_t n, CatalogRecord& record) const
{
    if (n < 1)
        throw Failure(Condition::BadRecordNumber, "Bad record number");
    char* dst = record.bytes();
    std::size_t done = readBytes(static_cast<std::uint64_t>(n - 1) * RecordLength, dst, RecordLength);
    std::memset(dst + done, 0, RecordLength - done);
}

bool RecordFile::guardsReads() const
{
    if (!m_readOnly)
        return false;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(m_path, ec).parent_path();
    return CatalogueLock::takenIn(folder);
}

std::size_t RecordFile::readBytes(std::uint64_t position, char* into, std::size_t count) const
{
    if (m_readOnly && count > 0 && guardsReads()) {
        const std::lock_guard one(m_guardedRead);
        lockBytes(m_fd, F_RDLCK, position, count);
        struct Unlock {
            int fd;
            std::uint64_t at;
            std::size_t n;
            ~Unlock() { lockBytes(fd, F_UNLCK, at, n); }
        } unlock{m_fd, position, count};
        return readPlain(position, into, count);
    }
    return readPlain(position, into, count);
}

std::size_t RecordFile::readPlain(std::uint64_t position, char* into, std::size_t count) const
{
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = ::pread(m_fd, into + done, count - done, static_cast<off_t>(position + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("cannot read the record file", errno);
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void RecordFile::write(std::int32_t n, const CatalogRecord& record)
{
    if (n < 1)
        throw Failure(Condition::BadRecordNumber, "Bad record number");
    // Writing through a handle whose file was removed would lose the entry when the handle closes.
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && st.st_nlink == 0)
        throw Failure(Condition::FileNotFound,
                      "Opus Number " + std::to_string(n) + " could not be saved: the record file Melodrion.dat was removed");
    {
        const std::lock_guard lock(m_scannersLock);
        for (RecordScanner* s : m_scanners)
            s->keepAsRead();
    }
    // A program reading beside this one waits for the entry to be whole (guardsReads).
    const auto at = static_cast<std::uint64_t>(n - 1) * RecordLength;
    lockBytes(m_fd, F_WRLCK, at, RecordLength);
    struct Unlock {
        int fd;
        std::uint64_t at;
        ~Unlock() { lockBytes(fd, F_UNLCK, at, RecordLength); }
    } unlock{m_fd, at};
    // An entry past the end is appended whole or not at all, so the file never gains a piece of one.
    writeWholeAt(m_fd, static_cast<off_t>(n - 1) * static_cast<off_t>(RecordLength), record.bytes(), RecordLength,
                 m_path, "Opus Number " + std::to_string(n) + " could not be saved");
}

} // namespace melodrion
