#include "input_text.h"

#include "framework/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace melodrion::exchange {

InputText::InputText(const std::string& name) : m_name(name == "-" ? "standard input" : name)
{
    int fd = 0;
    if (name != "-") {
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throwErrno("cannot read " + name, errno);
    }
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd > 0)
                ::close(fd);
        }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throwErrno("cannot read " + m_name, errno);
    if (S_ISDIR(st.st_mode))
        throw Failure(Condition::General, "cannot read " + m_name + ": it is a folder");
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            ::madvise(p, static_cast<std::size_t>(st.st_size), MADV_SEQUENTIAL);
            m_map = p;
            m_data = static_cast<const char*>(p);
            m_size = static_cast<std::size_t>(st.st_size);
            return;
        }
    }
    char block[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("cannot read " + m_name, errno);
        }
        if (n == 0)
            break;
        m_read.append(block, static_cast<std::size_t>(n));
    }
    m_data = m_read.data();
    m_size = m_read.size();
}

InputText::~InputText()
{
    if (m_map)
        ::munmap(m_map, m_size);
}

} // namespace melodrion::exchange
