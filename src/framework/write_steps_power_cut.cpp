/*
 * A model of the disk is kept beside the real files, and cut() makes the files match it before
 * killing the program. Bytes and names are learnt just before their first change, and synced()
 * moves the model forward to the present state. Files are keyed by device and inode, names by
 * absolute path, so content and naming become durable separately. Each learnt file gets a hard
 * link in the keep folder where possible, through which cut() can reach it after its own names are
 * gone.
 */
#include "write_steps_power_cut.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace melodrion::steps::power_cut {

namespace fs = std::filesystem;

namespace {

using Id = std::pair<dev_t, ino_t>;

// An empty keeper means that the second name could not be made; cut() then restores neither the
// file's bytes nor the names bound to it.
struct Inode {
    std::string durable; // the bytes as of the last sync
    timespec mtime{};
    fs::path keeper; // a second name, so that the file can be brought back after a rename or removal
};

struct Model {
    std::mutex lock;
    bool torn = false, armed = false;
    fs::path keep;
    std::map<Id, Inode> inodes;
    // An empty value means the name is absent on the disk, so cut() removes a file found there. A
    // name missing from the map was not learnt and is left alone.
    std::map<fs::path, std::optional<Id>> names; // what a name is bound to on the disk
    unsigned keepers = 0;
};

Model& model()
{
    static Model* m = new Model; // used as the program ends: never destroyed
    return *m;
}

// Read through a descriptor of its own: the program's may be open for writing only.
std::string contentOf(int given)
{
    const std::string self = "/proc/self/fd/" + std::to_string(given);
    const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string s;
    char buf[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n <= 0)
            break;
        s.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    ::close(fd);
    return s;
}

// Paths serve as map keys, so they are made absolute and folded as text: from the folder /a, both
// b/../c and c become /a/c. Links are not resolved.
fs::path whole(const char* p)
{
    std::error_code ec;
    const fs::path a = fs::absolute(p, ec);
    return ec ? fs::path(p) : a.lexically_normal();
}

// The file behind fd learned as it is now: what the disk holds of a file the program has not yet
// changed (or made, see created()).
void learnOpen(Model& m, int fd, const std::string* durable)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const Id id{st.st_dev, st.st_ino};
    // The first learning stands. Later unsynced changes must not replace the durable bytes; only
    // synced() may do that.
    if (m.inodes.count(id))
        return;
    Inode in;
    // created() passes an empty string, since a new file has no bytes on the disk until its first
    // sync, even if some are already written.
    in.durable = durable ? *durable : contentOf(fd);
    in.mtime = st.st_mtim;
    in.keeper = m.keep / ("keep-" + std::to_string(::getpid()) + "-" + std::to_string(m.keepers++));
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // Following the /proc link names the open file itself, which keeps it alive when its last
    // other name is removed. A hard link cannot cross file systems.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, in.keeper.c_str(), AT_SYMLINK_FOLLOW) != 0)
        in.keeper.clear();
    m.inodes.emplace(id, std::move(in));
}

void learnName(Model& m, const char* p)
{
    if (!p)
        return;
    const fs::path name = whole(p);
    if (m.names.count(name))
        return;
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        // A file put at this name later is removed by cut(), unless the folder is synced in
        // between.
        m.names[name] = std::nullopt;
        return;
    }
    if (!S_ISREG(st.st_mode))
        return; // links, folders and the rest are not modelled
    m.names[name] = Id{st.st_dev, st.st_ino};
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        learnOpen(m, fd, nullptr);
        ::close(fd);
    }
}

void atEnd()
{
    if (model().armed)
        cut();
}

} // namespace

void start(bool torn)
{
    Model& m = model();
    m.torn = torn;
    m.armed = true;
    const char* keep = std::getenv("MELODRION_POWER_CUT_KEEP");
    m.keep = keep ? keep : fs::temp_directory_path();
    std::error_code ec;
    fs::create_directories(m.keep, ec);
    // Exit handlers run in reverse order of registration, so those registered after this one still
    // write before the cut and are covered by it.
    std::atexit(atEnd);
}

void beforeBytes(int fd)
{
    Model& m = model();
    const std::lock_guard g(m.lock);
    learnOpen(m, fd, nullptr);
}

void beforeNames(const char* a, const char* b)
{
    Model& m = model();
    const std::lock_guard g(m.lock);
    learnName(m, a);
    learnName(m, b);
}

void created(const char* path)
{
    Model& m = model();
    const std::lock_guard g(m.lock);
    const fs::path name = whole(path);
    // If the name's earlier state was noted before the creation, it is kept; otherwise the name
    // counts as absent until its folder is synced.
    if (!m.names.count(name))
        m.names[name] = std::nullopt;
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        const std::string empty;
        learnOpen(m, fd, &empty);
        ::close(fd);
    }
}

void synced(int fd)
{
    Model& m = model();
    const std::lock_guard g(m.lock);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        // Every name of the folder is on the disk as it now is.
        for (auto& [name, bound] : m.names) {
            struct stat dir {};
            // Folders are compared by device and inode, so a folder reached through another path
            // still matches.
            if (::stat(name.parent_path().c_str(), &dir) != 0 || dir.st_dev != st.st_dev || dir.st_ino != st.st_ino)
                continue;
            struct stat now {};
            if (::lstat(name.c_str(), &now) != 0)
                bound = std::nullopt;
            else if (S_ISREG(now.st_mode)) {
                // Only the name becomes durable here. A known file renamed into place without a
                // sync of its own keeps its older durable bytes, because learnOpen() leaves it
                // unchanged.
                bound = Id{now.st_dev, now.st_ino};
                const int f = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (f >= 0) {
                    learnOpen(m, f, nullptr);
                    ::close(f);
                }
            }
        }
        return;
    }
    // Learning first gives an unknown file its keeper; the lines below then bring the bytes and
    // time of a known one up to date.
    learnOpen(m, fd, nullptr);
    Inode& in = m.inodes[Id{st.st_dev, st.st_ino}];
    in.durable = contentOf(fd);
    in.mtime = st.st_mtim;
}

void cut()
{
    Model& m = model();
    m.armed = false;
    // The files' bytes first, through their second names, while what was written is still there.
    for (auto& [id, in] : m.inodes) {
        if (in.keeper.empty())
            continue;
        const int fd = ::open(in.keeper.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        std::string bytes = in.durable;
        if (m.torn) {
            const std::string now = contentOf(fd);
            std::size_t first = 0;
            while (first < now.size() && first < bytes.size() && now[first] == bytes[first])
                ++first;
            if (first < now.size() || now.size() != bytes.size()) {
                // With 2000 durable bytes and a first change at 700, the boundary is 1024: bytes 0
                // to 1023 are new, the rest old. An append from 600 to 1500 bytes leaves 1024.
                const std::size_t boundary = (first / 512 + 1) * 512;
                std::string t = now.substr(0, std::min(boundary, now.size()));
                if (bytes.size() > t.size())
                    t += bytes.substr(t.size());
                bytes = t;
            }
        }
        (void)!::ftruncate(fd, 0);
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::pwrite(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        // Set after the writes, which would change it again. FileVersion compares modification
        // times, so a restored file must carry the one of its last sync.
        const timespec times[2] = {{0, UTIME_OMIT}, in.mtime};
        ::futimens(fd, times);
        ::close(fd);
    }
    // Then the names of every folder as of its last sync.
    for (const auto& [name, bound] : m.names) {
        if (!bound) {
            struct stat st {};
            if (::lstat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
                ::unlink(name.c_str());
            continue;
        }
        const auto in = m.inodes.find(*bound);
        if (in == m.inodes.end() || in->second.keeper.empty())
            continue;
        struct stat now {};
        if (::lstat(name.c_str(), &now) == 0 && now.st_dev == bound->first && now.st_ino == bound->second)
            continue;
        // link() does not replace an existing name, so the file is linked beside it and then
        // renamed over it.
        const fs::path beside = name.string() + ".power-cut";
        ::unlink(beside.c_str());
        if (::link(in->second.keeper.c_str(), beside.c_str()) == 0)
            ::rename(beside.c_str(), name.c_str());
    }
    // The keepers go last, as one may be a file's only name until the loop above has put its own
    // back.
    for (const auto& [id, in] : m.inodes)
        if (!in.keeper.empty())
            ::unlink(in.keeper.c_str());
    ::kill(::getpid(), SIGKILL);
    ::_exit(137);
}

} // namespace melodrion::steps::power_cut
