/*
 * Turns errno values from failed system calls into Failure exceptions whose condition a handler
 * can test.
 */
#include "errors.h"

#include <cerrno>
#include <cstring>

namespace melodrion {

Condition conditionFromErrno(int err)
{
    switch (err) {
    case ENOENT: return Condition::FileNotFound;
    case ENOTDIR: return Condition::PathNotFound;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return Condition::DiskFull;
    // EACCES, for one, ends here and reaches handlers as number 0.
    default: return Condition::General;
    }
}

void throwErrno(const std::string& what, int err)
{
    throw Failure(conditionFromErrno(err), what + ": " + std::strerror(err));
}

} // namespace melodrion
