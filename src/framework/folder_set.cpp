#include "folder_set.h"

#include "write_steps.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

namespace melodrion {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t FileBuffer = 64 * 1024;

[[noreturn]] void fail(const fs::path& file, int err) { throw WriteFailure(file, err); }

bool hasMark(const fs::path& folder)
{
    struct stat st {};
    return ::lstat((folder / FolderSet::MarkName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isEmptyFolder(const fs::path& folder)
{
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return false;
    bool empty = true;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(d);
    return empty;
}

void syncPath(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(folder, errno);
    const int rc = steps::fsync(fd, folder.c_str());
    const int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL && err != EROFS)
        fail(folder, err);
}

// What a killed run left at the prepared name: removed when it is a folder of ours (the mark, or
// nothing at all in it) that no live run holds; anything else there is refused and left alone.
void clearPrepared(const fs::path& prepared, const fs::path& target)
{
    struct stat st {};
    if (::lstat(prepared.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw WriteFailure(prepared, "something not written by this program stands where the new folder is prepared; "
                                     "it is left as it is");
    if (hasMark(prepared)) {
        const int fd = ::open((prepared / FolderSet::MarkName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
            if (held)
                fail(target, EBUSY);
        }
    } else if (!isEmptyFolder(prepared)) {
        throw WriteFailure(prepared, "a folder not written by this program stands where the new folder is prepared; "
                                     "it is left as it is");
    }
    if (!removeTree(prepared))
        fail(prepared, errno ? errno : EIO);
}

} // namespace

namespace {

// Opens a folder only when it is the folder at its name (not a link put there since it was looked at).
DIR* openFolderAsSeen(const fs::path& folder, const struct stat& seen)
{
    DIR* d = ::opendir(folder.c_str());
    struct stat opened {};
    if (d && (::fstat(::dirfd(d), &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino)) {
        ::closedir(d);
        errno = ESTALE;
        return nullptr;
    }
    return d;
}

} // namespace

bool removeTree(const fs::path& folder) noexcept
{
    struct stat seen {};
    if (::lstat(folder.c_str(), &seen) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(seen.st_mode))
        return steps::unlink(folder.c_str()) == 0 || errno == ENOENT;
    DIR* d = openFolderAsSeen(folder, seen);
    if (!d)
        return false;
    bool ok = true;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    // The mark goes last: a removal cut short leaves a folder still known as the set's own, which
    // the next set for it clears.
    std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n != FolderSet::MarkName; });
    for (const std::string& name : names) {
        const fs::path p = folder / name;
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            ok = removeTree(p) && ok;
        else if (steps::unlink(p.c_str()) != 0 && errno != ENOENT)
            ok = false;
    }
    if (steps::rmdir(folder.c_str()) != 0 && errno != ENOENT)
        ok = false;
    return ok;
}

namespace {

// Removes a whole folder of ours as removeTree does, its files by several threads at once: each
// removal of a name waits for the file system (on a disk with discard, for the device), and a site
// holds thousands. The folders go after their files, the mark last of all.
bool removeTreeAtOnce(const fs::path& folder) noexcept
{
    try {
        std::vector<fs::path> files, folders{folder};
        for (std::size_t i = 0; i < folders.size(); ++i) {
            struct stat seen {};
            if (::lstat(folders[i].c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode))
                continue;
            DIR* d = openFolderAsSeen(folders[i], seen);
            if (!d)
                continue;
            while (dirent* e = ::readdir(d)) {
                if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                    continue;
                const fs::path p = folders[i] / e->d_name;
                if (i == 0 && std::strcmp(e->d_name, FolderSet::MarkName) == 0)
                    continue;
                struct stat st {};
                if (::lstat(p.c_str(), &st) != 0)
                    continue;
                (S_ISDIR(st.st_mode) ? folders : files).push_back(p);
            }
            ::closedir(d);
        }
        constexpr std::size_t Threads = 8;
        std::atomic<bool> ok{true};
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < files.size();)
                if (steps::unlink(files[i].c_str()) != 0 && errno != ENOENT)
                    ok = false;
        };
        std::vector<std::thread> threads;
        for (std::size_t t = 1; t < Threads && t * 64 < files.size(); ++t)
            threads.emplace_back(work);
        work();
        for (auto& t : threads)
            t.join();
        if (!ok)
            return removeTree(folder);
    } catch (...) {
        // No threads or no memory: one name at a time.
    }
    return removeTree(folder);
}

} // namespace

// --- after a kill ----------------------------------------------------------------------------

namespace {

FolderIdentity folderIdentity(const fs::path& folder)
{
    FolderIdentity f;
    struct stat st {}, mark {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return f;
    f.exists = true;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    if (::lstat((folder / FolderSet::MarkName).c_str(), &mark) == 0 && S_ISREG(mark.st_mode))
        f.mark = mark.st_ino;
    return f;
}

std::string identityItem(const FolderIdentity& f)
{
    std::string item;
    putNumber(item, f.exists ? 1 : 0);
    putField(item, std::to_string(static_cast<unsigned long long>(f.dev)));
    putField(item, std::to_string(static_cast<unsigned long long>(f.ino)));
    putField(item, std::to_string(static_cast<unsigned long long>(f.mark)));
    return item;
}

// Whether the folder at `folder` is the one the record names: the user's, of the recorded device
// and inode, still bearing the recorded mark or holding nothing (a removal cut short after its mark).
bool provenTheSets(const fs::path& folder, const FolderIdentity& recorded)
{
    struct stat st {};
    if (!recorded.exists || ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_dev != recorded.dev || st.st_ino != recorded.ino)
        return false;
    return (recorded.mark != 0 && folderIdentity(folder).mark == recorded.mark) || isEmptyFolder(folder);
}

// A prepared folder made before its identity reached the record: only while it holds nothing but
// the mark (no file of the site is written before the identity is recorded), the user's, unheld.
bool onlyAnUnheldMark(const fs::path& folder)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    DIR* d = openFolderAsSeen(folder, st);
    if (!d)
        return false;
    bool only = true;
    while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
            std::strcmp(e->d_name, FolderSet::MarkName) != 0)
            only = false;
    ::closedir(d);
    if (!only)
        return false;
    const fs::path mark = folder / FolderSet::MarkName;
    struct stat m {};
    if (::lstat(mark.c_str(), &m) != 0)
        return true; // nothing at all in it
    if (!S_ISREG(m.st_mode) || m.st_uid != ::geteuid())
        return false;
    const int fd = ::open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unheld;
}

} // namespace

void finishOrUndoFolderSet(const FolderSetRecord& r)
{
    struct stat st {};
    const bool targetThere = ::lstat(r.target.c_str(), &st) == 0;
    if (r.made && targetThere && S_ISDIR(st.st_mode) && st.st_dev == r.made->dev && st.st_ino == r.made->ino) {
        // The new folder is in place: the old one goes, wherever the commit had put it.
        for (const fs::path& old : {r.prepared, r.aside})
            if (provenTheSets(old, r.old))
                removeTreeAtOnce(old);
        return;
    }
    // Not in place: the old folder stays, or comes back from where the first of two renames put it.
    if (!targetThere && provenTheSets(r.aside, r.old))
        steps::rename(r.aside.c_str(), r.target.c_str());
    if (r.made ? provenTheSets(r.prepared, *r.made) : onlyAnUnheldMark(r.prepared))
        removeTreeAtOnce(r.prepared);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The old folder's file at `relative`, when a new file may take it: reached without a link on the
// way (nothing planted in the old folder leads out of it), a file of the user's with one name.
int openOldFile(int oldFolder, const std::string& relative, struct stat& seen)
{
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
    if (oldFolder < 0)
        return -1;
    open_how how{};
    how.flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const int fd = static_cast<int>(::syscall(SYS_openat2, oldFolder, relative.c_str(), &how, sizeof how));
    if (fd < 0)
        return -1;
    if (::fstat(fd, &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid() || seen.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
#else
    (void)oldFolder;
    (void)relative;
    (void)seen;
    return -1;
#endif
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

} // namespace

FolderSet::File::File(int fd, fs::path name, fs::path prepared)
    : m_fd(fd), m_name(std::move(name)), m_prepared(std::move(prepared))
{
    m_buffer.reserve(FileBuffer);
}

FolderSet::File::~File()
{
    if (m_fd >= 0)
        ::close(m_fd);
    letGoOfOld();
}

void FolderSet::File::write(const char* bytes, std::size_t count)
{
    if (m_buffer.size() + count > FileBuffer)
        flush();
    if (count >= FileBuffer) {
        m_buffer.assign(bytes, count);
        flush();
        return;
    }
    m_buffer.append(bytes, count);
}

void FolderSet::File::flush()
{
    if (m_buffer.empty())
        return;
    if (m_old >= 0) {
        if (matchesOld(m_buffer.data(), m_buffer.size())) {
            m_matched += static_cast<off_t>(m_buffer.size());
            m_buffer.clear();
            return;
        }
        writeMatchedPart();
    }
    writeEvery(m_fd, m_buffer.data(), m_buffer.size(), m_name);
    m_buffer.clear();
}

// Whether the old file holds these bytes next.
bool FolderSet::File::matchesOld(const char* bytes, std::size_t count)
{
    m_oldBytes.resize(count);
    for (std::size_t got = 0; got < count;) {
        const ssize_t n = ::pread(m_old, m_oldBytes.data() + got, count - got, m_matched + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return std::memcmp(m_oldBytes.data(), bytes, count) == 0;
}

// The new file parts from the old one: the bytes held back so far are written after all, read
// from the old file (they are the same).
void FolderSet::File::writeMatchedPart()
{
    for (off_t at = 0; at < m_matched;) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(m_matched - at, FileBuffer));
        m_oldBytes.resize(want);
        const ssize_t n = ::pread(m_old, m_oldBytes.data(), want, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            letGoOfOld();
            throw WriteFailure(m_name, "the file it was being compared with could not be read (" +
                                           std::string(std::strerror(err)) + ")");
        }
        writeEvery(m_fd, m_oldBytes.data(), static_cast<std::size_t>(n), m_name);
        at += n;
    }
    // The part copied is the part compared only while nothing has written to the old file since.
    const bool unchanged = oldUnchanged();
    letGoOfOld();
    if (!unchanged)
        throw WriteFailure(m_name, "the old site's file of that name changed while it was compared; nothing of the "
                                   "new site is in place (export again)");
}

// Its length and the time of its last write as when it was opened (a link of our own changes
// its other time).
bool FolderSet::File::oldUnchanged() const
{
    struct stat now {};
    return ::fstat(m_old, &now) == 0 && now.st_size == m_oldSeen.st_size && sameTime(now.st_mtim, m_oldSeen.st_mtim);
}

// The old file takes the new file's name in the prepared folder, when it is still the whole of
// what the new file holds and the file that was compared (nothing changed it since).
bool FolderSet::File::takeOld()
{
    if (m_oldSeen.st_size != m_matched || !oldUnchanged())
        return false;
    fs::path taking = m_prepared;
    taking += ".taken";
    if (steps::link(m_oldPath.c_str(), taking.c_str()) != 0)
        return false;
    struct stat linked {};
    if (::lstat(taking.c_str(), &linked) != 0 || linked.st_dev != m_oldSeen.st_dev ||
        linked.st_ino != m_oldSeen.st_ino || !oldUnchanged() ||
        steps::rename(taking.c_str(), m_prepared.c_str()) != 0) {
        steps::unlink(taking.c_str());
        return false;
    }
    letGoOfOld();
    return true;
}

void FolderSet::File::letGoOfOld()
{
    if (m_old >= 0)
        ::close(m_old);
    m_old = -1;
}

void FolderSet::File::close()
{
    flush();
    if (m_old >= 0 && !takeOld())
        writeMatchedPart();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(m_name, errno);
}

// ---------------------------------------------------------------------------------------------

FolderSet::FolderSet(const fs::path& named)
{
    std::error_code ec;
    m_target = fs::is_symlink(named, ec) ? fs::weakly_canonical(named, ec) : named;
    if (ec)
        m_target = named;
    while (m_target.has_filename() == false && m_target.has_parent_path() && m_target != m_target.root_path())
        m_target = m_target.parent_path(); // "site/" names the folder "site"
    struct stat st {};
    if (::stat(m_target.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            throw WriteFailure(m_target, "it is not a folder; it is left as it is");
        if (!hasMark(m_target) && !isEmptyFolder(m_target))
            throw WriteFailure(m_target, "the folder holds files this program did not write; it is left as it is "
                                         "(name a new or empty folder)");
    }
    m_prepared = m_target;
    m_prepared += ".part";
    clearPrepared(m_prepared, m_target);
    // The record, on the disk before the prepared folder is made: whatever a kill leaves from here
    // on is finished or undone by the next start of any of the programs.
    std::error_code ec2;
    const fs::path whole = fs::absolute(m_target, ec2).lexically_normal();
    if (!ec2 && whole.is_absolute()) {
        struct stat parent {};
        if (::stat(whole.parent_path().c_str(), &parent) == 0) {
            std::string item(1, 'N');
            putField(item, whole.string());
            putField(item, whole.string() + ".part");
            putField(item, whole.string() + ".old");
            putField(item, std::to_string(static_cast<unsigned long long>(parent.st_dev)));
            putField(item, std::to_string(static_cast<unsigned long long>(parent.st_ino)));
            item += identityItem(folderIdentity(m_target));
            item += '\n';
            m_record = std::make_unique<WriteRecord>('D', whole);
            m_record->append(item);
        }
    }
    if (steps::mkdir(m_prepared.c_str(), 0777) != 0) {
        const int err = errno;
        forget(true);
        fail(m_prepared, err == EEXIST ? EBUSY : err);
    }
    m_folders.push_back(m_prepared);
    const fs::path mark = m_prepared / MarkName;
    m_markFd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_markFd < 0 || ::flock(m_markFd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        abandon();
        fail(mark, err);
    }
    if (::stat(m_target.c_str(), &st) == 0)
        ::chmod(m_prepared.c_str(), st.st_mode & 07777);
    // The prepared folder by its identity, before any file of the site is written in it.
    if (m_record) {
        const FolderIdentity made = folderIdentity(m_prepared);
        std::string item(1, 'I');
        putField(item, std::to_string(static_cast<unsigned long long>(made.dev)));
        putField(item, std::to_string(static_cast<unsigned long long>(made.ino)));
        putField(item, std::to_string(static_cast<unsigned long long>(made.mark)));
        item += '\n';
        m_record->append(item);
        m_record->sync();
    }
    // The old folder, held open so that the files compared are in that folder whatever is renamed
    // meanwhile: only a folder of ours, owned by the user.
    if (hasMark(m_target)) {
        const int d = ::open(m_target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat ds {};
        if (d >= 0 && ::fstat(d, &ds) == 0 && ds.st_uid == ::geteuid())
            m_oldFolder = d;
        else if (d >= 0)
            ::close(d);
    }
}

// The record goes once nothing it names is left to finish or undo.
void FolderSet::forget(bool tidy)
{
    if (!m_record)
        return;
    if (tidy && !m_keepRecord)
        m_record->remove();
    m_record.reset();
}

FolderSet::~FolderSet() { abandon(); }

void FolderSet::closeOldFolder()
{
    if (m_oldFolder >= 0)
        ::close(m_oldFolder);
    m_oldFolder = -1;
}

void FolderSet::abandon()
{
    closeOldFolder();
    if (m_markFd >= 0) {
        ::close(m_markFd);
        m_markFd = -1;
    }
    bool tidy = true;
    if (!m_committed && !m_prepared.empty()) {
        struct stat st {};
        if (::lstat(m_prepared.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            tidy = removeTree(m_prepared);
    }
    m_committed = true; // nothing more to undo
    forget(tidy);
}

std::unique_ptr<FolderSet::File> FolderSet::open(const std::string& relative)
{
    const fs::path p = m_prepared / relative;
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(m_target / relative, errno);
    auto file = std::unique_ptr<File>(new File(fd, m_target / relative, p));
    struct stat seen {}, mine {};
    const int old = openOldFile(m_oldFolder, relative, seen);
    if (old >= 0 && ::fstat(fd, &mine) == 0 && mine.st_dev == seen.st_dev &&
        (mine.st_mode & 07777) == (seen.st_mode & 07777)) {
        file->m_old = old;
        file->m_oldSeen = seen;
        file->m_oldPath = m_target / relative;
    } else if (old >= 0) {
        ::close(old);
    }
    return file;
}

void FolderSet::put(const std::string& relative, std::string_view content)
{
    auto f = open(relative);
    f->write(content);
    f->close();
}

void FolderSet::makeFolder(const std::string& relative)
{
    const fs::path p = m_prepared / relative;
    if (steps::mkdir(p.c_str(), 0777) != 0)
        fail(m_target / relative, errno);
    m_folders.push_back(p);
}

void FolderSet::remove(const std::string& relative)
{
    const fs::path p = m_prepared / relative;
    if (steps::unlink(p.c_str()) != 0 && errno != ENOENT)
        fail(p, errno);
}

void FolderSet::removeFolder(const std::string& relative)
{
    const fs::path p = m_prepared / relative;
    if (steps::rmdir(p.c_str()) != 0 && errno != ENOENT)
        fail(m_target / relative, errno);
    m_folders.erase(std::remove(m_folders.begin(), m_folders.end(), p), m_folders.end());
}

void FolderSet::commit()
{
    try {
        // Every file of the new folder on the disk (one sync of the file system, not one per
        // file: a site holds thousands), then the folders that name them.
        const int dir = ::open(m_prepared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            fail(m_prepared, errno);
        const int rc = ::syncfs(dir);
        const int err = errno;
        ::close(dir);
        if (rc != 0)
            fail(m_target, err);
        for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it)
            syncPath(*it);
        fs::path parent = m_target.parent_path();
        if (parent.empty())
            parent = ".";
        struct stat st {};
        const bool hadOld = ::lstat(m_target.c_str(), &st) == 0;
        if (!hadOld) {
            if (steps::rename(m_prepared.c_str(), m_target.c_str()) != 0)
                fail(m_target, errno);
        } else if (steps::exchange(m_prepared.c_str(), m_target.c_str()) != 0) {
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                fail(m_target, errno);
            // A file system that cannot swap two names: the old folder is moved aside first.
            fs::path aside = m_target;
            aside += ".old";
            if (::lstat(aside.c_str(), &st) == 0 && hasMark(aside))
                removeTree(aside);
            if (steps::rename(m_target.c_str(), aside.c_str()) != 0)
                fail(m_target, errno);
            if (steps::rename(m_prepared.c_str(), m_target.c_str()) != 0) {
                const int e = errno;
                // Put back; where that fails too, the record tells the next start to do it.
                if (steps::rename(aside.c_str(), m_target.c_str()) != 0)
                    m_keepRecord = true;
                fail(m_target, e);
            }
            m_prepared = aside;
        }
        m_committed = true;
        syncPath(parent);
    } catch (...) {
        // Failed after the new folder took its name: the old one, beside it, is the next start's.
        if (m_committed)
            m_keepRecord = true;
        abandon();
        throw;
    }
    // The old folder, now at the prepared name, goes; the new one is already in place whatever
    // happens to this removal (a later run clears what is left of it).
    closeOldFolder();
    if (m_markFd >= 0) {
        ::close(m_markFd);
        m_markFd = -1;
    }
    struct stat st {};
    const bool tidy =
        ::lstat(m_prepared.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || removeTreeAtOnce(m_prepared);
    forget(tidy);
}

} // namespace melodrion
