#include "write_steps.h"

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
#include <unistd.h>

namespace melodrion::steps {

namespace {

struct Seam {
    enum class Mode { None, Kill, Fail } mode = Mode::None;
    long at = 0;
    int log = -1;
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
                mode = kind == "kill" ? Mode::Kill : kind == "fail" ? Mode::Fail : Mode::None;
                at = std::strtol(s.c_str() + colon + 1, nullptr, 10);
            }
        }
        if (const char* l = std::getenv("MELODRION_WRITE_STEPS"))
            log = ::open(l, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
};

Seam& seam()
{
    static Seam s;
    return s;
}

// Takes one step: false when the step is to fail (errno is then EIO).
bool take(const char* what, const char* path)
{
    Seam& s = seam();
    if (s.mode == Seam::Mode::None && s.log < 0)
        return true;
    const long n = ++s.taken;
    if (s.log >= 0) {
        const std::string line = std::to_string(n) + " " + what + " " + (path ? path : "") + "\n";
        (void)!::write(s.log, line.data(), line.size());
    }
    if (n == s.at && s.mode == Seam::Mode::Kill) {
        ::kill(::getpid(), SIGKILL);
        ::_exit(137);
    }
    if (n == s.at && s.mode == Seam::Mode::Fail) {
        errno = EIO;
        return false;
    }
    return true;
}

} // namespace

void rearm() { seam().read(); }

long taken() { return seam().taken; }

ssize_t write(int fd, const void* bytes, std::size_t count, const char* path)
{
    return take("write", path) ? ::write(fd, bytes, count) : -1;
}

ssize_t pwrite(int fd, const void* bytes, std::size_t count, off_t at, const char* path)
{
    return take("write", path) ? ::pwrite(fd, bytes, count, at) : -1;
}

int fsync(int fd, const char* path) { return take("sync", path) ? ::fsync(fd) : -1; }

int rename(const char* from, const char* to) { return take("rename", to) ? ::rename(from, to) : -1; }

int link(const char* from, const char* to) { return take("link", to) ? ::link(from, to) : -1; }

int unlink(const char* path) { return take("unlink", path) ? ::unlink(path) : -1; }

int mkdir(const char* path, mode_t mode) { return take("mkdir", path) ? ::mkdir(path, mode) : -1; }

int rmdir(const char* path) { return take("rmdir", path) ? ::rmdir(path) : -1; }

int exchange(const char* a, const char* b)
{
    return take("exchange", b) ? ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) : -1;
}

int ftruncate(int fd, off_t length, const char* path) { return take("cut", path) ? ::ftruncate(fd, length) : -1; }

ssize_t recordWrite(int fd, const void* bytes, std::size_t count, off_t at, const char* path)
{
    return take("record", path) ? ::pwrite(fd, bytes, count, at) : -1;
}

} // namespace melodrion::steps
