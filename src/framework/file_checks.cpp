/*
 * Stamps a regular file from one stat call, so that a changed file compares unequal.
 */
#include "file_checks.h"

#include <sys/stat.h>

namespace melodrion {

std::optional<FileStamp> fileStamp(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a regular file gets its target's stamp.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{st.st_size, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace melodrion
