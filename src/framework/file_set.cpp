#include "file_set.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace melodrion {

namespace fs = std::filesystem;

namespace {

fs::path beside(const fs::path& target, const char* suffix)
{
    fs::path p = target;
    p += suffix;
    return p;
}

// The old version of a file while a set is being put in place; found after a killed commit.
constexpr const char* PreviousSuffix = ".prev";
constexpr const char* PreparedSuffix = ".part";

[[noreturn]] void fail(const fs::path& file, int err) { throw WriteFailure(file, err); }

bool isRegularFile(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name that is a symbolic link is written through to the file it leads to, so that a catalogue
// or a listing the user keeps elsewhere behind a link is replaced where it is and the link stays.
fs::path throughLinks(const fs::path& target)
{
    std::error_code ec;
    if (!fs::is_symlink(target, ec))
        return target;
    const fs::path real = fs::weakly_canonical(target, ec);
    return ec ? target : real;
}

} // namespace

WriteFailure::WriteFailure(fs::path file, int err, const std::string& doing)
    : Failure(conditionFromErrno(err == ENOENT ? ENOTDIR : err),
              (doing.empty() ? "" : doing + ": ") + file.string() + ": " + std::strerror(err)),
      m_file(std::move(file)), m_reason(std::strerror(err)), m_err(err)
{
}

std::string describe(const WriteFailure& failure) { return failure.file().string() + ": " + failure.reason(); }

// ---------------------------------------------------------------------------------------------

OutputFile::OutputFile(fs::path target, std::size_t capacity)
    : m_target(std::move(target)), m_buffer(std::make_unique<char[]>(capacity)), m_capacity(capacity)
{
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void OutputFile::write(const char* bytes, std::size_t count)
{
    // A block as large as the buffer goes to the system as it is, without a copy into the buffer.
    if (count >= m_capacity) {
        flush();
        writeOut(bytes, count);
        return;
    }
    while (count > 0) {
        if (m_held == m_capacity)
            flush();
        const std::size_t part = std::min(count, m_capacity - m_held);
        std::memcpy(m_buffer.get() + m_held, bytes, part);
        m_held += part;
        bytes += part;
        count -= part;
    }
}

void OutputFile::flush()
{
    writeOut(m_buffer.get(), m_held);
    m_held = 0;
}

void OutputFile::writeOut(const char* p, std::size_t left)
{
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(m_target, errno);
        }
        if (n == 0)
            fail(m_target, ENOSPC);
        p += n;
        left -= static_cast<std::size_t>(n);
        m_written += n;
    }
    // A large file is handed to the disk as it grows, so that the sync before it is put in place
    // (or, for appends, the sync that ends them) does not wait for all of it at once. Appends come
    // a page of results at a time, each a little of the file: handed on sooner.
    constexpr off_t HandOnEvery = 16 << 20, HandOnAppendsEvery = 1 << 20;
    if (!m_temporary.empty() && m_written - m_handed >= HandOnEvery) {
        ::sync_file_range(m_fd, m_handed, m_written - m_handed, SYNC_FILE_RANGE_WRITE);
        m_handed = m_written;
    } else if (m_temporary.empty() && m_written - m_handed >= HandOnAppendsEvery) {
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE); // the whole file: its offsets are the system's
        m_handed = m_written;
    }
}

void OutputFile::copyFrom(int in, const fs::path& source)
{
    flush();
    bool bySystem = true;
    for (;;) {
        if (bySystem) {
            const ssize_t n = ::copy_file_range(in, nullptr, m_fd, nullptr, std::size_t{1} << 30, 0);
            if (n > 0)
                continue;
            if (n == 0)
                return;
            if (errno == EINTR)
                continue;
            // Files the system cannot copy between (other file systems on old kernels, special files).
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF ||
                errno == EISDIR) {
                bySystem = false;
                continue;
            }
            fail(m_target, errno);
        }
        char* block = room(BufferSize);
        const ssize_t n = ::read(in, block, BufferSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("Cannot read " + source.string(), errno);
        }
        if (n == 0)
            return;
        advance(static_cast<std::size_t>(n));
    }
}

void OutputFile::closeChecked()
{
    flush();
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        fail(m_target, errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(m_target, errno);
}

// ---------------------------------------------------------------------------------------------

FileSet::~FileSet() { abandon(); }

// A commit renames every prepared file into place while the old versions wait beside their names,
// and removes those only once all renames are done. So a set whose files still show a prepared
// file next to an old version was killed between its renames: every old version goes back. Old
// versions alone are what a kill left after the renames: the new set stands, and they go when this
// set commits.
void FileSet::settleKilledCommit() noexcept
{
    bool betweenRenames = false;
    for (const auto& f : m_files)
        betweenRenames = betweenRenames || (f->m_leftPrevious && f->m_leftPrepared);
    for (auto& f : m_files) {
        if (betweenRenames && f->m_leftPrevious) {
            const fs::path previous = beside(f->m_target, PreviousSuffix);
            if (isRegularFile(previous) && ::rename(previous.c_str(), f->m_target.c_str()) == 0)
                ::unlink(previous.c_str()); // still there when both names were links to the same file
        }
        f->m_leftPrevious = f->m_leftPrepared = false;
    }
}

void FileSet::abandon()
{
    settleKilledCommit();
    for (auto& f : m_files) {
        if (f->m_fd >= 0) {
            ::close(f->m_fd);
            f->m_fd = -1;
        }
        if (!f->m_temporary.empty())
            ::unlink(f->m_temporary.c_str());
    }
    m_files.clear();
}

OutputFile& FileSet::add(const fs::path& named, std::size_t bufferSize)
{
    const fs::path target = throughLinks(named);
    const bool leftPrevious = isRegularFile(beside(target, PreviousSuffix));
    const bool leftPrepared = isRegularFile(beside(target, PreparedSuffix));
    struct stat old {};
    const bool hadOld = ::stat(target.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode))
        fail(target, EISDIR);
    auto out = std::unique_ptr<OutputFile>(new OutputFile(target, bufferSize));
    const fs::path temporary = beside(target, PreparedSuffix);
    // Not truncated on open: a live run of the same command may be writing it and holds its lock.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        fail(target, errno);
    out->m_fd = fd;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        fail(target, errno == EWOULDBLOCK ? EBUSY : errno);
    out->m_temporary = temporary; // from here on ours to remove
    out->m_leftPrevious = leftPrevious;
    out->m_leftPrepared = leftPrepared;
    if (::ftruncate(fd, 0) != 0)
        fail(target, errno);
    if (hadOld && S_ISREG(old.st_mode)) {
        if (::geteuid() == 0)
            (void)!::fchown(fd, old.st_uid, old.st_gid);
        ::fchmod(fd, old.st_mode & 07777);
    }
    m_files.push_back(std::move(out));
    return *m_files.back();
}

void FileSet::commit()
{
    settleKilledCommit();
    try {
        for (auto& f : m_files)
            f->closeChecked();
        // A folder or other non-file where a file goes fails the set before anything is replaced.
        for (auto& f : m_files) {
            struct stat st {};
            if (::lstat(f->m_target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                fail(f->m_target, EISDIR);
        }
    } catch (...) {
        abandon();
        throw;
    }
    // With more than one file, each old version is kept under a second name until all are in place,
    // so that a rename failing halfway can put the old set back.
    const bool several = m_files.size() > 1;
    std::vector<bool> hadOld(m_files.size(), false), existed(m_files.size(), false);
    if (several)
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            const fs::path previous = beside(m_files[i]->m_target, PreviousSuffix);
            ::unlink(previous.c_str());
            struct stat st {};
            existed[i] = ::lstat(m_files[i]->m_target.c_str(), &st) == 0;
            // A file system without hard links keeps no old version; such a file cannot be put back.
            hadOld[i] = existed[i] && ::link(m_files[i]->m_target.c_str(), previous.c_str()) == 0;
        }
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        OutputFile& f = *m_files[i];
        if (::rename(f.m_temporary.c_str(), f.m_target.c_str()) == 0) {
            f.m_temporary.clear();
            continue;
        }
        const int err = errno;
        for (std::size_t j = 0; j < i; ++j) {
            const fs::path& t = m_files[j]->m_target;
            if (hadOld[j])
                ::rename(beside(t, PreviousSuffix).c_str(), t.c_str());
            else if (!existed[j])
                ::unlink(t.c_str());
        }
        for (std::size_t j = i; j < m_files.size(); ++j)
            if (hadOld[j])
                ::unlink(beside(m_files[j]->m_target, PreviousSuffix).c_str());
        abandon();
        fail(f.m_target, err);
    }
    for (std::size_t i = 0; i < m_files.size(); ++i)
        if (hadOld[i])
            ::unlink(beside(m_files[i]->m_target, PreviousSuffix).c_str());
    // The renames themselves reach the disk with the folder.
    if (!m_files.empty()) {
        const fs::path folder = m_files.front()->m_target.parent_path();
        const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    m_files.clear();
}

// ---------------------------------------------------------------------------------------------

AppendSet::~AppendSet() { cutBack(); }

OutputFile& AppendSet::add(const fs::path& target, std::size_t bufferSize)
{
    auto out = std::unique_ptr<OutputFile>(new OutputFile(target, bufferSize));
    int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        out->m_created = fd >= 0;
    }
    if (fd < 0)
        fail(target, errno);
    out->m_fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(target, errno);
    out->m_kept = st.st_size;
    m_files.push_back(std::move(out));
    return *m_files.back();
}

void AppendSet::cutBack() noexcept
{
    for (auto& f : m_files) {
        if (f->m_fd < 0)
            continue;
        f->m_held = 0;
        struct stat st {};
        if (::fstat(f->m_fd, &st) == 0 && st.st_size != f->m_kept)
            (void)!::ftruncate(f->m_fd, f->m_kept);
        if (f->m_created && f->m_kept == 0)
            ::unlink(f->m_target.c_str());
        ::close(f->m_fd);
        f->m_fd = -1;
    }
    m_files.clear();
}

void AppendSet::commit() { commitParts(true); }

void AppendSet::settle() { commitParts(false); }

void AppendSet::commitParts(bool sync)
{
    try {
        for (auto& f : m_files) {
            f->flush();
            if (sync && ::fsync(f->m_fd) != 0 && errno != EINVAL && errno != EROFS)
                fail(f->m_target, errno);
        }
    } catch (...) {
        cutBack();
        throw;
    }
    for (auto& f : m_files) {
        // The length by seeking, not by fstat: on a system whose file times are as fine as they
        // are asked for, a stat between appends makes every following append write the inode's
        // times anew, and a search commits a page at a time.
        const off_t end = ::lseek(f->m_fd, 0, SEEK_END);
        if (end >= 0)
            f->m_kept = end;
        f->m_created = false;
    }
}

void AppendSet::close()
{
    commit();
    for (auto& f : m_files) {
        const int fd = f->m_fd;
        f->m_fd = -1;
        if (::close(fd) != 0) {
            const int err = errno;
            const fs::path target = f->m_target;
            cutBack();
            fail(target, err);
        }
    }
    m_files.clear();
}

// ---------------------------------------------------------------------------------------------

void writeWholeAt(int fd, off_t position, const char* bytes, std::size_t count, const fs::path& file,
                  const std::string& doing)
{
    struct stat st {};
    const off_t oldLength = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    // The bytes this write replaces, so that a write that stops partway (a file-size limit below
    // the file's length, a failing disk) can put them back instead of leaving a mixed entry.
    std::string replaced;
    if (oldLength > position) {
        replaced.resize(std::min<std::size_t>(count, static_cast<std::size_t>(oldLength - position)));
        const ssize_t got = ::pread(fd, replaced.data(), replaced.size(), position);
        replaced.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::pwrite(fd, bytes + done, count - done, position + static_cast<off_t>(done));
        int err = 0;
        if (put < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
        } else if (put == 0) {
            err = ENOSPC;
        }
        if (err != 0) {
            const std::size_t back = std::min(done, replaced.size());
            for (std::size_t at = 0; at < back;) {
                const ssize_t n = ::pwrite(fd, replaced.data() + at, back - at, position + static_cast<off_t>(at));
                if (n <= 0 && errno != EINTR)
                    break;
                if (n > 0)
                    at += static_cast<std::size_t>(n);
            }
            if (oldLength >= 0 && ::fstat(fd, &st) == 0 && st.st_size > oldLength)
                (void)!::ftruncate(fd, oldLength);
            throw WriteFailure(file, err, doing);
        }
        done += static_cast<std::size_t>(put);
    }
}

} // namespace melodrion
