/*
 * Copies a file through a set of prepared outputs, which reach their destinations only when the
 * set is committed; copyInto leaves that commit to its caller.
 */
#include "safe_copy.h"

#include "framework/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace melodrion {

namespace fs = std::filesystem;

void copyInto(FileSet& set, const fs::path& source, const fs::path& destination, FileSet::Links links)
{
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        // Saved at once, because the folder check below can change errno.
        int err = errno;
        std::error_code ec;
        if (err == ENOENT && !source.parent_path().empty() && !fs::is_directory(source.parent_path(), ec))
            throw Failure(Condition::PathNotFound, "Path not found: " + source.string());
        throwErrno("Cannot read " + source.string(), err);
    }
    // Closes the source on every way out, also when add or copyFrom throws.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    set.add(destination, OutputFile::BufferSize, links).copyFrom(in, source);
}

void copyFileSafely(const fs::path& source, const fs::path& destination)
{
    std::error_code ec;
    // With the error code, a missing destination gives false rather than an exception, and the
    // copy goes on.
    if (fs::equivalent(source, destination, ec))
        return;
    FileSet set;
    copyInto(set, source, destination);
    set.commit();
}

} // namespace melodrion
