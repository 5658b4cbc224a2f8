#include "catalogue_lock.h"

#include "write_records.h"

#include <cctype>
#include <cerrno>
#include <errno.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace melodrion {

namespace fs = std::filesystem;

namespace {

// The lock file's two bytes: the first is the catalogue's lock itself; the second guards the
// holder line. Whoever takes the first takes it only while holding the second, and writes its
// line before letting the second go, so whoever finds the first taken (holding the second too)
// reads the line of the program that holds it, never an earlier holder's.
constexpr off_t CatalogueByte = 0;
constexpr off_t LineByte = 1;
constexpr const char* HandedVariable = "MELODRION_CATALOGUE_LOCK";
constexpr std::size_t LongestLine = 200;

std::mutex g_heldLock;
std::vector<CatalogueLock*> g_held; // in the order taken: the first is the program's own catalogue's

bool lockByte(int fd, off_t at, short type, bool wait)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        throwErrno("cannot lock " + std::string(CatalogueLockName), errno);
    }
}

void unlockByte(int fd, off_t at)
{
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

bool takenByOther(int fd)
{
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = CatalogueByte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        throwErrno("cannot test the lock " + std::string(CatalogueLockName), errno);
    return fl.l_type != F_UNLCK;
}

const char* useWord(CatalogueUse use) { return use == CatalogueUse::Window ? "window" : "writing"; }

// The lock file is opened without following a link and without waiting on a named pipe, and it
// must be a plain file: whatever else stands at its name (maybe put there by another user of a
// shared folder) is never opened for writing or locked.
struct Opened {
    int fd = -1;
    bool writable = false;
    bool absent = false; // none there, and none can be made
};

Opened openLockFile(const fs::path& folder)
{
    const fs::path path = folder / CatalogueLockName;
    const int common = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    Opened o;
    o.fd = ::open(path.c_str(), O_RDWR | O_CREAT | common, 0666);
    o.writable = o.fd >= 0;
    if (o.fd < 0) {
        const int err = errno;
        if (err == ENOENT || ((err == EACCES || err == EROFS || err == EPERM) && ::access(path.c_str(), F_OK) != 0)) {
            o.absent = true;
            return o;
        }
        if (err == EACCES || err == EROFS || err == EPERM)
            o.fd = ::open(path.c_str(), O_RDONLY | common);
        if (o.fd < 0) {
            const int why = err == ELOOP ? ELOOP : errno;
            throw LockFailure("the catalogue's lock " + path.string() + " cannot be opened: " +
                                                  (why == ELOOP ? std::string("it is a link") : std::strerror(why)));
        }
    }
    struct stat st {};
    if (::fstat(o.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(o.fd);
        throw LockFailure("the catalogue's lock " + path.string() + " is not a plain file");
    }
    return o;
}

// Whether the lock file open as `fd` is still the one named in `folder`.
bool stillNamed(int fd, const fs::path& folder)
{
    struct stat open {}, there {};
    return ::fstat(fd, &open) == 0 && ::lstat((folder / CatalogueLockName).c_str(), &there) == 0 &&
           open.st_dev == there.st_dev && open.st_ino == there.st_ino;
}

std::string holderLine(CatalogueUse use, const std::string& program)
{
    std::string name;
    for (char c : program)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')
            name += c;
    if (name.empty())
        name = "melodrion";
    return std::to_string(static_cast<long>(::getpid())) + " " + name.substr(0, 64) + " " + useWord(use) + "\n";
}

void writeHolder(int fd, const std::string& line)
{
    // The line is only told to other programs: a line lost or cut makes them say "another
    // program", never lets them write.
    if (::ftruncate(fd, 0) != 0)
        return;
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, line.data(), line.size(), 0);
}

LockHolder readHolder(int fd)
{
    LockHolder h;
    char buf[LongestLine + 1] = {};
    const ssize_t got = ::pread(fd, buf, LongestLine, 0);
    if (got <= 0)
        return h;
    const std::string line(buf, static_cast<std::size_t>(got));
    const std::size_t a = line.find(' ');
    const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    const std::size_t end = line.find('\n');
    if (b == std::string::npos || end == std::string::npos || end < b)
        return h;
    const std::string pid = line.substr(0, a);
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos)
        return h;
    std::string program;
    for (char c : line.substr(a + 1, b - a - 1))
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')
            program += c;
    h.pid = std::strtol(pid.c_str(), nullptr, 10);
    h.program = program.empty() ? "a program" : program;
    h.use = line.substr(b + 1, end - b - 1) == "window" ? CatalogueUse::Window : CatalogueUse::Writing;
    return h;
}

// The lock handed down by the window that started this program, when MELODRION_CATALOGUE_LOCK
// names an open descriptor of this very lock file through which the lock is held.
int handedDescriptor(const fs::path& folder)
{
    const char* named = std::getenv(HandedVariable);
    if (!named || !*named || std::strlen(named) > 9 || std::strspn(named, "0123456789") != std::strlen(named))
        return -1;
    const int fd = std::atoi(named);
    struct stat open {}, there {};
    if (::fstat(fd, &open) != 0 || !S_ISREG(open.st_mode) ||
        ::lstat((folder / CatalogueLockName).c_str(), &there) != 0 || open.st_dev != there.st_dev ||
        open.st_ino != there.st_ino)
        return -1;
    // The same open file description holds the lock already: taking it again through it is
    // granted at once, and fails when the lock is another description's.
    if (!lockByte(fd, CatalogueByte, F_WRLCK, false))
        return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

} // namespace

std::string LockHolder::described() const
{
    if (pid == 0)
        return "another program (its lock file does not say which)";
    return program + " (process " + std::to_string(pid) + "), which " +
           (use == CatalogueUse::Window ? "shows it in a window" : "is writing it");
}

CatalogueBusy::CatalogueBusy(const fs::path& folder, LockHolder holder)
    : Failure(Condition::General, "the catalogue in " + folder.string() + " is in use by " + holder.described()),
      m_folder(folder), m_holder(std::move(holder))
{
}

CatalogueLock::CatalogueLock(fs::path folder, int fd, bool handed)
    : m_folder(std::move(folder)), m_fd(fd), m_handed(handed)
{
    const std::lock_guard lock(g_heldLock);
    g_held.push_back(this);
}

CatalogueLock::~CatalogueLock()
{
    {
        const std::lock_guard lock(g_heldLock);
        std::erase(g_held, this);
    }
    if (m_fd < 0)
        return;
    // A handed lock belongs to the window too: letting go of it here would let go of the window's.
    if (!m_handed) {
        // The file goes with the lock, so a folder is left as it was found; whoever opened it
        // meanwhile finds it no longer named and opens the next one (take).
        try {
            lockByte(m_fd, LineByte, F_WRLCK, true);
        } catch (const Failure&) {
        }
        if (stillNamed(m_fd, m_folder))
            ::unlink((m_folder / CatalogueLockName).c_str());
    }
    ::close(m_fd);
}

std::unique_ptr<CatalogueLock> CatalogueLock::take(const fs::path& folder, CatalogueUse use)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(folder, ec).lexically_normal();
    const fs::path named = ec ? folder : absolute;
    if (const int handed = handedDescriptor(named); handed >= 0) {
        std::unique_ptr<CatalogueLock> lock(new CatalogueLock(named, handed, true));
        recoverInterruptedWrites();
        return lock;
    }
    for (;;) {
        Opened o = openLockFile(named);
        if (o.absent) {
            std::unique_ptr<CatalogueLock> lock(new CatalogueLock(named, -1, false));
            recoverInterruptedWrites();
            return lock;
        }
        if (!o.writable) {
            const bool other = takenByOther(o.fd);
            const LockHolder holder = other ? readHolder(o.fd) : LockHolder{};
            ::close(o.fd);
            if (other)
                throw CatalogueBusy(named, holder);
            throw LockFailure("the catalogue's lock " + (named / CatalogueLockName).string() +
                              " cannot be opened for writing: " + std::strerror(EACCES));
        }
        try {
            lockByte(o.fd, LineByte, F_WRLCK, true);
            // The holder before removed the file as it let go: a lock on that file guards nothing.
            if (!stillNamed(o.fd, named)) {
                ::close(o.fd);
                continue;
            }
            if (!lockByte(o.fd, CatalogueByte, F_WRLCK, false)) {
                const LockHolder holder = readHolder(o.fd);
                ::close(o.fd);
                throw CatalogueBusy(named, holder);
            }
            writeHolder(o.fd, holderLine(use, program_invocation_short_name));
            unlockByte(o.fd, LineByte);
        } catch (const CatalogueBusy&) {
            throw;
        } catch (...) {
            ::close(o.fd);
            throw;
        }
        std::unique_ptr<CatalogueLock> lock(new CatalogueLock(named, o.fd, false));
        // Whatever a writer that died left is settled now, before this holder writes anything.
        recoverInterruptedWrites();
        return lock;
    }
}

bool CatalogueLock::takenIn(const fs::path& folder)
{
    const int fd = ::open((folder / CatalogueLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool taken = false;
    try {
        taken = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && takenByOther(fd);
    } catch (const Failure&) {
    }
    ::close(fd);
    return taken;
}

bool CatalogueLock::covers(const fs::path& folder) const
{
    struct stat mine {}, there {};
    if (m_fd < 0 || ::fstat(m_fd, &mine) != 0 || ::stat((folder / CatalogueLockName).c_str(), &there) != 0)
        return false;
    return mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}

void CatalogueLock::handToJob()
{
    if (m_fd < 0)
        return;
    ::fcntl(m_fd, F_SETFD, 0);
    ::setenv(HandedVariable, std::to_string(m_fd).c_str(), 1);
}

void CatalogueLock::takeBackFromJob()
{
    if (m_fd < 0)
        return;
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    ::unsetenv(HandedVariable);
    recoverInterruptedWrites();
}

CatalogueLock* CatalogueLock::held()
{
    const std::lock_guard lock(g_heldLock);
    return g_held.empty() ? nullptr : g_held.front();
}

} // namespace melodrion
