#include "sink.h"

#include "framework/file_set.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace melodrion::exchange {

namespace {

class DescriptorSink : public Sink {
public:
    DescriptorSink(int fd, std::string name) : m_fd(fd), m_name(std::move(name)) {}
    void write(const char* bytes, std::size_t count) override
    {
        while (count > 0) {
            const ssize_t n = ::write(m_fd, bytes, count);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw WriteFailure(m_name, errno);
            }
            if (n == 0)
                throw WriteFailure(m_name, ENOSPC);
            bytes += n;
            count -= static_cast<std::size_t>(n);
        }
    }
    // What the descriptor leads to belongs to whoever opened it (a shell's redirection, a pipe):
    // every write was checked, and making it durable is theirs.
    void finish() override {}

private:
    int m_fd;
    std::string m_name;
};

// A special file the sink opened itself, closed (and the close checked) by finish().
class OpenedSink : public DescriptorSink {
public:
    OpenedSink(int fd, std::string name) : DescriptorSink(fd, name), m_fd(fd), m_name(std::move(name)) {}
    ~OpenedSink() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void finish() override
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            throw WriteFailure(m_name, errno);
    }

private:
    int m_fd;
    std::string m_name;
};

class FileSink : public Sink {
public:
    explicit FileSink(const std::filesystem::path& path) : m_out(path) {}
    void write(const char* bytes, std::size_t count) override { m_out.write(bytes, count); }
    void finish() override { m_out.commit(); }

private:
    ReplaceBeside m_out;
};

} // namespace

std::unique_ptr<Sink> descriptorSink(int fd, std::string name)
{
    return std::make_unique<DescriptorSink>(fd, std::move(name));
}

std::unique_ptr<Sink> fileSink(const std::filesystem::path& path) { return std::make_unique<FileSink>(path); }

std::unique_ptr<Sink> namedSink(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
        return fileSink(path);
    // A pipe waits here for its reader, as a shell's redirection would.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw WriteFailure(path, errno);
    return std::make_unique<OpenedSink>(fd, path.string());
}

} // namespace melodrion::exchange
