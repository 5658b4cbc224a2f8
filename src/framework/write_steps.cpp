/*
 * Each disk change of the write layer is counted here as a step before its system call is made,
 * and one chosen step can be killed, failed, stopped or turned into a power cut. The wrappers
 * reach take() directly for syncs, and through takeBytes() or takeNames() otherwise; those two
 * also let the power-cut model learn the old state first. Syncs and creations are reported to the
 * model after they succeed. All share one Seam, filled from the environment on first use.
 */
#include "write_steps.h"

#include "write_steps_power_cut.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdio.h>
#include <sys/stat.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace melodrion::steps {

namespace {

// Only the count is atomic. The other fields are plain, so read() must not run while another
// thread takes a step.
struct Seam {
    enum class Mode { None, Kill, Fail, Cut, Stop } mode = Mode::None;
    long at = 0;
    int log = -1;
    bool noExchange = false;
    std::atomic<long> taken{0};

    Seam() { read(); }

    void read()
    {
        mode = Mode::None;
        at = 0;
        taken = 0;
        if (log >= 0)
            ::close(log);
        log = -1;
        if (const char* f = std::getenv("MELODRION_WRITE_FAULT")) {
            const std::string s = f;
            const auto colon = s.find(':');
            if (colon != std::string::npos) {
                const std::string kind = s.substr(0, colon);
                // With "fail:12" the kind is "fail" and at becomes 12. An unknown kind leaves the
                // mode at None.
                mode = kind == "kill"   ? Mode::Kill
                       : kind == "fail" ? Mode::Fail
                       : kind == "cut"  ? Mode::Cut
                       : kind == "stop" ? Mode::Stop
                                        : Mode::None;
                // The number ends at the first character that is no digit, so "cut:7:torn" gives
                // 7. Text without a number gives 0, which no step matches, as the count starts at
                // 1.
                at = std::strtol(s.c_str() + colon + 1, nullptr, 10);
                // The model is started once in a process, because start() registers an exit
                // handler at each call. A later rearm therefore keeps the first choice of torn.
                static bool modelled = false;
                if (mode == Mode::Cut && !modelled) {
                    modelled = true;
                    power_cut::start(s.find(":torn") != std::string::npos);
                }
            }
        }
        const char* x = std::getenv("MELODRION_WRITE_NO_EXCHANGE");
        noExchange = x && x[0] && std::string(x) != "0";
        if (const char* l = std::getenv("MELODRION_WRITE_STEPS"))
            log = ::open(l, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
};

// Never destroyed: records are removed as the program ends, through the seam.
Seam& seam()
{
    static Seam* s = new Seam;
    return *s;
}

// Takes one step: false when the step is to fail (errno is then EIO).
bool take(const char* what, const char* path)
{
    Seam& s = seam();
    if (s.mode == Seam::Mode::None && s.log < 0)
        return true;
    // The atomic increment gives each caller its own number, so with several threads just one of
    // them matches at.
    const long n = ++s.taken;
    // The line is written before the fault is acted on, so the list also shows the step that was
    // killed or failed.
    if (s.log >= 0) {
        const std::string line = std::to_string(n) + " " + what + " " + (path ? path : "") + "\n";
        (void)!::write(s.log, line.data(), line.size());
    }
    if (n == s.at && s.mode == Seam::Mode::Kill) {
        ::kill(::getpid(), SIGKILL);
        ::_exit(137);
    }
    if (n == s.at && s.mode == Seam::Mode::Cut)
        power_cut::cut();
    // Stopped before the step, for a test to look at what the disk and the locks hold then.
    if (n == s.at && s.mode == Seam::Mode::Stop)
        ::raise(SIGSTOP);
    if (n == s.at && s.mode == Seam::Mode::Fail) {
        errno = EIO;
        return false;
    }
    return true;
}

} // namespace

void rearm() { seam().read(); }

long taken() { return seam().taken; }

namespace {

bool modelling() { return seam().mode == Seam::Mode::Cut; }

// A step that changes bytes of an open file.
bool takeBytes(const char* what, const char* path, int fd)
{
    if (!take(what, path))
        return false;
    // The old bytes must be learnt before the call; afterwards the model would take the new ones
    // for what the disk holds.
    if (modelling())
        power_cut::beforeBytes(fd);
    return true;
}

// A step that changes names.
bool takeNames(const char* what, const char* a, const char* b)
{
    // A step with two names is listed under the second, so a rename shows its destination.
    if (!take(what, b ? b : a))
        return false;
    if (modelling())
        power_cut::beforeNames(a, b);
    return true;
}

} // namespace

ssize_t write(int fd, const void* bytes, std::size_t count, const char* path)
{
    return takeBytes("write", path, fd) ? ::write(fd, bytes, count) : -1;
}

ssize_t pwrite(int fd, const void* bytes, std::size_t count, off_t at, const char* path)
{
    return takeBytes("write", path, fd) ? ::pwrite(fd, bytes, count, at) : -1;
}

int fsync(int fd, const char* path)
{
    if (!take("sync", path))
        return -1;
    const int done = ::fsync(fd);
    // After a failed sync the model keeps the older bytes, since nothing then proves that the new
    // ones arrived.
    if (done == 0 && modelling())
        power_cut::synced(fd);
    return done;
}

int datasync(int fd, const char* path)
{
    if (!take("sync", path))
        return -1;
    const int done = ::fdatasync(fd);
    if (done == 0 && modelling())
        power_cut::synced(fd);
    return done;
}

int rename(const char* from, const char* to) { return takeNames("rename", from, to) ? ::rename(from, to) : -1; }

int link(const char* from, const char* to) { return takeNames("link", from, to) ? ::link(from, to) : -1; }

int unlink(const char* path) { return takeNames("unlink", path, nullptr) ? ::unlink(path) : -1; }

int create(const char* path, int flags, mode_t mode)
{
    if (!takeNames("create", path, nullptr))
        return -1;
    const int fd = ::open(path, flags, mode);
    // Reported after the open, so that the model can open the new file by name. A regular file
    // that was already there has been learnt by takeNames(), and its bytes stay as learnt.
    if (fd >= 0 && modelling())
        power_cut::created(path);
    return fd;
}

int ftruncate(int fd, off_t length, const char* path)
{
    return takeBytes("cut", path, fd) ? ::ftruncate(fd, length) : -1;
}

int mkdir(const char* path, mode_t mode) { return takeNames("mkdir", path, nullptr) ? ::mkdir(path, mode) : -1; }

int rmdir(const char* path) { return takeNames("rmdir", path, nullptr) ? ::rmdir(path) : -1; }

int exchange(const char* a, const char* b)
{
    if (!takeNames("exchange", a, b))
        return -1;
    // Tested after the step is taken, so that disabling exchanges does not shift this step's
    // number.
    if (seam().noExchange) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

ssize_t recordWrite(int fd, const void* bytes, std::size_t count, off_t at, const char* path)
{
    return takeBytes("record", path, fd) ? ::pwrite(fd, bytes, count, at) : -1;
}

int recordRename(const char* from, const char* to)
{
    return takeNames("record-rename", from, to) ? ::rename(from, to) : -1;
}

void created(const char* path)
{
    if (modelling())
        power_cut::created(path);
}

} // namespace melodrion::steps
