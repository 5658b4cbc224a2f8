#include "file_set.h"

#include "write_steps.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <cstring>
#include <set>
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

// What stands where a file of the user's is to be written, when it is not a file.
const char* kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

[[noreturn]] void failNotAFile(const fs::path& file, mode_t mode)
{
    throw WriteFailure(file, std::string("it is ") + kindOf(mode) + ", not a file; it is left as it is");
}

void syncFolders(const std::set<fs::path>& folders)
{
    for (const fs::path& folder : folders) {
        const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            steps::fsync(dir, folder.c_str());
            ::close(dir);
        }
    }
}

// The name a file is prepared at is the program's own: whatever a killed run or anyone else left
// there is removed (a link goes as a name, what it leads to is not touched), unless a live run
// holds it; a folder there is a failure.
void clearPreparedName(const fs::path& prepared, const fs::path& target)
{
    struct stat st {};
    if (::lstat(prepared.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        fail(prepared, EISDIR);
    if (S_ISREG(st.st_mode)) {
        const int fd = ::open(prepared.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
            if (held)
                fail(target, EBUSY);
        }
    }
    if (steps::unlink(prepared.c_str()) != 0 && errno != ENOENT)
        fail(prepared, errno);
}

bool sameDirectory(const fs::path& a, const fs::path& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.empty() ? "." : a.c_str(), &sa) == 0 && ::stat(b.empty() ? "." : b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// As the system's protected links rule: in a folder others may write (sticky or writable by all),
// a link that is not the user's own may have been put there to turn the write onto another file.
bool foreignLinkInSharedFolder(const fs::path& target)
{
    struct stat link {}, dir {};
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || link.st_uid == ::geteuid())
        return false;
    const fs::path folder = target.parent_path();
    return ::stat(folder.empty() ? "." : folder.c_str(), &dir) == 0 && (dir.st_mode & (S_ISVTX | S_IWOTH));
}

// A name that is a symbolic link is written through to the file it leads to, so that a catalogue
// or a listing the user keeps elsewhere behind a link is replaced where it is and the link stays.
// Not so for another user's link in a shared folder, nor, with StayInFolder, for a link leading
// out of its folder: the new file then takes the link's place, and the file it leads to is not
// touched.
fs::path throughLinks(const fs::path& target, FileSet::Links links)
{
    std::error_code ec;
    if (!fs::is_symlink(target, ec) || foreignLinkInSharedFolder(target))
        return target;
    const fs::path real = fs::weakly_canonical(target, ec);
    if (ec)
        return target;
    if (links == FileSet::Links::StayInFolder && !sameDirectory(real.parent_path(), target.parent_path()))
        return target;
    return real;
}

fs::path wholeName(const fs::path& p)
{
    std::error_code ec;
    const fs::path a = fs::absolute(p, ec);
    return ec ? p : a.lexically_normal();
}

// The records of the entries written in place, one per file, removed as the program ends.
struct EntryRecords {
    std::mutex lock;
    std::map<std::pair<dev_t, ino_t>, std::unique_ptr<WriteRecord>> byFile;
    ~EntryRecords()
    {
        for (auto& [file, record] : byFile)
            if (record)
                record->remove();
    }
};

EntryRecords& entryRecords()
{
    static EntryRecords records;
    return records;
}

} // namespace

WriteFailure::WriteFailure(fs::path file, int err, const std::string& doing)
    : Failure(conditionFromErrno(err == ENOENT ? ENOTDIR : err),
              (doing.empty() ? "" : doing + ": ") + file.string() + ": " + std::strerror(err)),
      m_file(std::move(file)), m_reason(std::strerror(err)), m_err(err)
{
}

WriteFailure::WriteFailure(fs::path file, const std::string& reason)
    : Failure(Condition::General, file.string() + ": " + reason), m_file(std::move(file)), m_reason(reason),
      m_err(EPERM)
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
    if (m_lockFd >= 0)
        ::close(m_lockFd);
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

void writeEvery(int fd, const char* p, std::size_t left, const fs::path& file)
{
    while (left > 0) {
        const ssize_t n = steps::write(fd, p, left, file.c_str());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(file, errno);
        }
        if (n == 0)
            fail(file, ENOSPC);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void OutputFile::writeOut(const char* p, std::size_t left)
{
    if (left > 0 && m_beforeData) {
        const auto before = std::move(m_beforeData);
        m_beforeData = nullptr;
        before();
    }
    writeEvery(m_fd, p, left, m_target);
    m_written += static_cast<off_t>(left);
    // A large file is handed to the disk as it grows, so that the sync before it is put in place
    // (or, for appends, the sync that ends them) does not wait for all of it at once. Appends come
    // a page of results at a time, each a little of the file: handed on sooner.
    constexpr off_t HandOnEvery = 16 << 20, HandOnAppendsEvery = 1 << 20;
    if (!m_temporary.empty() && m_written - m_handed >= HandOnEvery) {
        ::sync_file_range(m_fd, m_handed, m_written - m_handed, SYNC_FILE_RANGE_WRITE);
        m_handed = m_written;
        // Pages are let go a few hand-ons behind the writes, so that the disk has mostly written
        // them already and the wait for them is short.
        constexpr off_t InFlight = 4 * HandOnEvery;
        if (m_letGo && m_handed - m_letGoTo >= InFlight + HandOnEvery) {
            const off_t upTo = m_handed - InFlight;
            ::sync_file_range(m_fd, m_letGoTo, upTo - m_letGoTo,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            ::posix_fadvise(m_fd, m_letGoTo, upTo - m_letGoTo, POSIX_FADV_DONTNEED);
            m_letGoTo = upTo;
        }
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
    if (steps::fsync(m_fd, m_target.c_str()) != 0 && errno != EINVAL && errno != EROFS)
        fail(m_target, errno);
    m_version = FileVersion::ofOpen(m_fd);
    // The lock stays on the prepared file until it is in place: between its close and its rename
    // another run settling a killed run's record of the same name must not take it for that one's.
    if (!m_temporary.empty() && m_lockFd < 0)
        m_lockFd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(m_target, errno);
}

// ---------------------------------------------------------------------------------------------

FileSet::~FileSet() { abandon(); }

void FileSet::abandon()
{
    // A commit under way is marked undone first: a kill from here on is undone at the next start.
    if (m_committing && !m_undoing && m_record) {
        m_undoing = true;
        try {
            m_record->append("U\n");
        } catch (const std::exception&) {
        }
    }
    for (auto& f : m_files) {
        if (f->m_fd >= 0) {
            ::close(f->m_fd);
            f->m_fd = -1;
        }
        if (!f->m_temporary.empty())
            steps::unlink(f->m_temporary.c_str());
    }
    m_files.clear();
    if (m_record)
        m_record->remove();
    m_record.reset();
    m_items.clear();
    m_committing = m_undoing = false;
}

OutputFile& FileSet::add(const fs::path& named, std::size_t bufferSize, Links links)
{
    refuseCatalogueUnderAnotherName(named);
    const fs::path target = throughLinks(named, links);
    struct stat old {};
    // A link still at the name is replaced, not followed: nothing of the file it leads to is kept.
    const bool hadOld = ::lstat(target.c_str(), &old) == 0 && !S_ISLNK(old.st_mode);
    if (hadOld && S_ISDIR(old.st_mode))
        fail(target, EISDIR);
    if (hadOld && !S_ISREG(old.st_mode))
        failNotAFile(target, old.st_mode);
    const fs::path temporary = beside(target, PreparedSuffix);
    // Whole names, so that a start from another folder finds the files.
    std::string item = "P";
    putField(item, beside(wholeName(target), PreparedSuffix).string());
    putField(item, wholeName(target).string());
    item += '\n';
    if (m_record && !m_record->takes(target)) {
        // A record beside the catalogue names files of that folder only: a set that reaches
        // further keeps its record in the state folder.
        auto moved = std::make_unique<WriteRecord>('S', fs::path());
        moved->append(m_items);
        m_record->remove();
        m_record = std::move(moved);
    }
    if (!m_record)
        m_record = std::make_unique<WriteRecord>('S', target);
    m_record->append(item);
    m_items += item;
    clearPreparedName(temporary, target);
    auto out = std::unique_ptr<OutputFile>(new OutputFile(target, bufferSize));
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(target, errno == EEXIST ? EBUSY : errno);
    steps::created(temporary.c_str());
    out->m_fd = fd;
    out->m_temporary = temporary; // from here on ours to remove
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        out->m_temporary.clear();
        fail(target, EBUSY);
    }
    if (hadOld) {
        if (::geteuid() == 0)
            (void)!::fchown(fd, old.st_uid, old.st_gid);
        ::fchmod(fd, old.st_mode & 07777);
    }
    m_files.push_back(std::move(out));
    return *m_files.back();
}

void FileSet::commit()
{
    std::vector<FileVersion> old(m_files.size());
    try {
        for (auto& f : m_files)
            f->closeChecked();
        // A folder or other non-file where a file goes fails the set before anything is replaced.
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            const fs::path& t = m_files[i]->m_target;
            struct stat st {};
            if (::lstat(t.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                fail(t, EISDIR);
            if (::lstat(t.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
                failNotAFile(t, st.st_mode);
            old[i] = FileVersion::of(t);
        }
        if (m_record) {
            // The record of the renames, complete and on the disk before the first of them.
            std::string items;
            for (std::size_t i = 0; i < m_files.size(); ++i) {
                items += 'C';
                putNumber(items, static_cast<long long>(i));
                putVersion(items, m_files[i]->m_version);
                putVersion(items, old[i]);
                items += '\n';
            }
            items += 'E';
            putNumber(items, static_cast<long long>(m_files.size()));
            items += '\n';
            m_committing = true;
            m_record->append(items);
            m_record->sync();
        }
    } catch (...) {
        abandon();
        throw;
    }
    // With more than one file, each old version is kept under a second name until all are in place,
    // so that a rename failing halfway can put the old set back.
    const bool several = m_files.size() > 1;
    std::vector<bool> hadOld(m_files.size(), false);
    if (several)
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            const fs::path previous = beside(m_files[i]->m_target, PreviousSuffix);
            steps::unlink(previous.c_str());
            // A file system without hard links keeps no old version; such a file cannot be put back.
            hadOld[i] = old[i].exists && steps::link(m_files[i]->m_target.c_str(), previous.c_str()) == 0;
        }
    std::set<fs::path> folders;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        OutputFile& f = *m_files[i];
        folders.insert(f.m_target.parent_path());
        if (steps::rename(f.m_temporary.c_str(), f.m_target.c_str()) == 0) {
            f.m_temporary.clear();
            continue;
        }
        const int err = errno;
        if (m_record) {
            m_undoing = true;
            try {
                m_record->append("U\n");
            } catch (const std::exception&) {
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            const fs::path& t = m_files[j]->m_target;
            if (hadOld[j])
                steps::rename(beside(t, PreviousSuffix).c_str(), t.c_str());
            else if (!old[j].exists)
                steps::unlink(t.c_str());
        }
        for (std::size_t j = i; j < m_files.size(); ++j)
            if (hadOld[j])
                steps::unlink(beside(m_files[j]->m_target, PreviousSuffix).c_str());
        syncFolders(folders);
        const fs::path failed = f.m_target; // abandon() lets go of f
        abandon();
        fail(failed, err);
    }
    bool tidy = true;
    for (std::size_t i = 0; i < m_files.size(); ++i)
        if (hadOld[i] && steps::unlink(beside(m_files[i]->m_target, PreviousSuffix).c_str()) != 0 && errno != ENOENT)
            tidy = false;
    // The renames themselves reach the disk with their folders; then the record can go. An old
    // version that could not be removed is left to the next start, which the record tells.
    syncFolders(folders);
    if (m_record && tidy)
        m_record->remove();
    m_record.reset();
    m_items.clear();
    m_committing = false;
    m_files.clear();
}

// ---------------------------------------------------------------------------------------------

AppendSet::~AppendSet() { cutBack(); }

OutputFile& AppendSet::add(const fs::path& target, std::size_t bufferSize)
{
    refuseCatalogueUnderAnotherName(target);
    auto out = std::unique_ptr<OutputFile>(new OutputFile(target, bufferSize));
    if (foreignLinkInSharedFolder(target))
        throw WriteFailure(target, "it is another user's link in a folder others may write, and is not followed");
    // Without waiting: a named pipe at the name is found to be one, not waited on for a reader.
    int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        out->m_created = fd >= 0;
        if (fd >= 0)
            steps::created(target.c_str());
    }
    if (fd < 0) {
        struct stat st {};
        if (errno == ENXIO && ::stat(target.c_str(), &st) == 0)
            failNotAFile(target, st.st_mode);
        fail(target, errno);
    }
    out->m_fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(target, errno);
    if (!S_ISREG(st.st_mode))
        failNotAFile(target, st.st_mode);
    out->m_kept = out->m_synced = st.st_size;
    // A file made here, or found empty (made by an earlier set that wrote nothing, whose name a sync
    // of its folder may not yet have made lasting): its folder is synced with its first bytes.
    out->m_folderPending = out->m_created || st.st_size == 0;
    out->m_version = FileVersion::ofOpen(fd);
    // The record's item for the file, up to its length, made once: a search rewrites it every page.
    std::string item(1, 'F');
    putField(item, wholeName(target).string());
    putField(item, std::to_string(static_cast<unsigned long long>(st.st_dev)));
    putField(item, std::to_string(static_cast<unsigned long long>(st.st_ino)));
    out->m_recordItem = std::move(item);
    // The set's record reaches the disk before the first bytes it guards can: until then a power
    // cut finds the files as they were, and the set's start waits for no sync.
    out->m_beforeData = [this] {
        if (m_record)
            m_record->durable();
    };
    m_files.push_back(std::move(out));
    try {
        // A record made now reaches the disk as it is made; one that grows by this file must too,
        // or a power cut would leave it naming the first files only.
        const bool grows = m_record != nullptr;
        writeRecord();
        if (grows)
            m_record->sync();
    } catch (...) {
        cutBack();
        throw;
    }
    return *m_files.back();
}

// The lengths every file of the set goes back to after a kill: those of the last commit.
void AppendSet::writeRecord()
{
    std::string items;
    for (const auto& f : m_files) {
        items += f->m_recordItem;
        putFixedNumber(items, static_cast<long long>(f->m_kept));
        items += '\n';
    }
    if (!m_record) {
        m_record = std::make_unique<WriteRecord>('A', m_files.front()->m_target);
        m_record->makeLazy();
    }
    m_record->rewrite(items);
}

void AppendSet::cutBack() noexcept
{
    for (auto& f : m_files) {
        if (f->m_fd < 0)
            continue;
        f->m_held = 0;
        struct stat st {};
        if (::fstat(f->m_fd, &st) == 0 && st.st_size != f->m_kept)
            (void)!steps::ftruncate(f->m_fd, f->m_kept, f->m_target.c_str());
        if (f->m_created && f->m_kept == 0)
            steps::unlink(f->m_target.c_str());
        ::close(f->m_fd);
        f->m_fd = -1;
    }
    m_files.clear();
    if (m_record)
        m_record->remove();
    m_record.reset();
}

void AppendSet::commit() { commitParts(true); }

void AppendSet::settle() { commitParts(true); }

void AppendSet::commitParts(bool sync, bool keepRecord)
{
    bool grown = false;
    try {
        std::set<fs::path> newIn;
        for (auto& f : m_files) {
            f->flush();
            if (!sync)
                continue;
            // A file that holds nothing new since its last sync (an empty one just made, say) needs
            // none: syncing it would only wait for whatever other programs have written to the disk.
            const off_t end = ::lseek(f->m_fd, 0, SEEK_END);
            if (end >= 0 && end == f->m_synced)
                continue;
            if (steps::fsync(f->m_fd, f->m_target.c_str()) != 0 && errno != EINVAL && errno != EROFS)
                fail(f->m_target, errno);
            if (end >= 0)
                f->m_synced = end;
            // The folder of a file made here is synced with the file's first data, not before: an
            // empty file that a power cut takes away held nothing that was told.
            if (f->m_folderPending)
                newIn.insert(f->m_target.parent_path());
        }
        // A file the set made is there after a power cut only once its folder is on the disk.
        syncFolders(newIn);
        for (auto& f : m_files)
            if (newIn.count(f->m_target.parent_path()))
                f->m_folderPending = false;
        std::vector<off_t> kept;
        for (auto& f : m_files) {
            // The length by seeking, not by fstat: on a system whose file times are as fine as they
            // are asked for, a stat between appends makes every following append write the inode's
            // times anew, and a search commits a page at a time.
            const off_t end = ::lseek(f->m_fd, 0, SEEK_END);
            grown = grown || f->m_created || (end >= 0 && end != f->m_kept);
            kept.push_back(f->m_kept);
            if (end >= 0)
                f->m_kept = end;
        }
        // A set about to close removes its record next: no need to write the new lengths into it
        // (a kill before its removal cuts back a write that was not yet told).
        if (grown && keepRecord && !m_files.empty()) {
            try {
                writeRecord();
                // The new lengths are what a start cuts back to: on the disk before the pages are told.
                if (sync && m_record)
                    m_record->sync();
            } catch (...) {
                for (std::size_t i = 0; i < m_files.size(); ++i)
                    m_files[i]->m_kept = kept[i];
                throw;
            }
        }
    } catch (...) {
        cutBack();
        throw;
    }
    for (auto& f : m_files)
        f->m_created = false;
}

void AppendSet::close()
{
    commitParts(true, false);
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
    if (m_record)
        m_record->remove();
    m_record.reset();
}

void removeTogether(const std::vector<fs::path>& files, const std::function<void(const fs::path&)>& remove)
{
    std::string items;
    for (const fs::path& f : files) {
        const FileVersion v = FileVersion::of(f);
        struct stat st {};
        if (!v.exists || ::lstat(f.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || v.size == 0)
            continue;
        items += 'F';
        putField(items, wholeName(f).string());
        putField(items, std::to_string(static_cast<unsigned long long>(v.dev)));
        putField(items, std::to_string(static_cast<unsigned long long>(v.ino)));
        putFixedNumber(items, 0);
        items += '\n';
    }
    std::unique_ptr<WriteRecord> record;
    if (files.size() > 1 && !items.empty()) {
        try {
            record = std::make_unique<WriteRecord>('A', files.front());
            record->rewrite(items);
        } catch (const std::exception&) {
            record.reset(); // removed one by one as before
        }
    }
    for (const fs::path& f : files)
        remove(f);
    if (record)
        record->remove();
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
    // The same for a kill in the middle: a record of the old and the new bytes, for the next start.
    // One record per file serves every save of the run, rewritten in place before each (so a save
    // costs no record made, renamed and removed, nor its folder's syncs); it goes when the program
    // ends. Left by a kill, its last item is one the next start either finds done or undoes.
    EntryRecords& records = entryRecords();
    const std::lock_guard hold(records.lock);
    WriteRecord* record = nullptr;
    if (oldLength >= 0) {
        std::string item = "W";
        putField(item, wholeName(file).string());
        putField(item, std::to_string(static_cast<unsigned long long>(st.st_dev)));
        putField(item, std::to_string(static_cast<unsigned long long>(st.st_ino)));
        putNumber(item, static_cast<long long>(position));
        putNumber(item, static_cast<long long>(oldLength));
        putField(item, replaced);
        putField(item, std::string_view(bytes, count));
        item += '\n';
        auto& kept = records.byFile[{st.st_dev, st.st_ino}];
        const bool made = kept != nullptr; // a record made now is synced as it is made
        if (!made)
            kept = std::make_unique<WriteRecord>('W', file);
        record = kept.get();
        record->rewrite(item);
        if (made)
            record->syncData();
    }
    // A write that stops partway, or whose sync fails, gives the old bytes back.
    auto undo = [&](std::size_t done, int err) {
        const std::size_t back = std::min(done, replaced.size());
        for (std::size_t at = 0; at < back;) {
            const ssize_t n =
                steps::pwrite(fd, replaced.data() + at, back - at, position + static_cast<off_t>(at), file.c_str());
            if (n <= 0 && errno != EINTR)
                break;
            if (n > 0)
                at += static_cast<std::size_t>(n);
        }
        if (oldLength >= 0 && ::fstat(fd, &st) == 0 && st.st_size > oldLength)
            (void)!steps::ftruncate(fd, oldLength, file.c_str());
        (void)!steps::datasync(fd, file.c_str());
        throw WriteFailure(file, err, doing);
    };
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put =
            steps::pwrite(fd, bytes + done, count - done, position + static_cast<off_t>(done), file.c_str());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            undo(done, put < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(put);
    }
    // On the disk before it is told: a save that a power cut could take back is not done.
    if (steps::datasync(fd, file.c_str()) != 0 && errno != EINVAL && errno != EROFS)
        undo(done, errno);
}

} // namespace melodrion
