#include "safe_copy.h"

#include "platform/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace melodrion {

namespace fs = std::filesystem;

ReplaceBeside::ReplaceBeside(fs::path target) : m_target(std::move(target))
{
    // The temporary name stays in the target's folder, so the rename never crosses a file system.
    m_temp = m_target;
    m_temp += ".part-" + std::to_string(::getpid());
    m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        throwErrno("Cannot write " + m_target.string(), errno);
}

ReplaceBeside::~ReplaceBeside()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.c_str());
    }
}

void ReplaceBeside::write(const char* bytes, std::size_t count)
{
    while (count > 0) {
        ssize_t n = ::write(m_fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("Cannot write " + m_target.string(), errno);
        }
        if (n == 0)
            throw Failure(Condition::DiskFull, "Disk full writing " + m_target.string());
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

void ReplaceBeside::commit()
{
    if (::fsync(m_fd) != 0)
        throwErrno("Cannot write " + m_target.string(), errno);
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(m_temp.c_str());
        throwErrno("Cannot write " + m_target.string(), err);
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        int err = errno;
        ::unlink(m_temp.c_str());
        throwErrno("Cannot replace " + m_target.string(), err);
    }
}

void copyFileSafely(const fs::path& source, const fs::path& destination)
{
    std::error_code ec;
    if (fs::equivalent(source, destination, ec))
        return;
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        int err = errno;
        if (err == ENOENT && !source.parent_path().empty() && !fs::is_directory(source.parent_path(), ec))
            throw Failure(Condition::PathNotFound, "Path not found: " + source.string());
        throwErrno("Cannot read " + source.string(), err);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    ReplaceBeside out(destination);
    constexpr std::size_t BlockSize = 1 << 16;
    auto block = std::make_unique<char[]>(BlockSize);
    for (;;) {
        ssize_t n = ::read(in, block.get(), BlockSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("Cannot read " + source.string(), errno);
        }
        if (n == 0)
            break;
        out.write(block.get(), static_cast<std::size_t>(n));
    }
    out.commit();
}

} // namespace melodrion
