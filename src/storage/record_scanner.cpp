#include "record_scanner.h"

#include "platform/errors.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace melodrion {

namespace {
constexpr std::size_t BlockBytes = static_cast<std::size_t>(RecordScanner::EntriesPerBlock) * RecordLength;
}

RecordScanner::RecordScanner(const RecordFile& file) : m_file(file), m_block(new char[BlockBytes]) {}

RecordScanner::~RecordScanner() = default;

void RecordScanner::fill(std::int32_t first)
{
    forget();
    if (first < 1)
        throw Failure(Condition::BadRecordNumber, "Bad record number");
    const off_t pos = static_cast<off_t>(first - 1) * static_cast<off_t>(RecordLength);
    std::size_t done = 0;
    while (done < BlockBytes) {
        ssize_t got = ::pread(m_file.descriptor(), m_block.get() + done, BlockBytes - done, pos + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("cannot read the record file", errno);
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    std::memset(m_block.get() + done, 0, BlockBytes - done);
    m_first = first;
    m_end = static_cast<std::int64_t>(first) + EntriesPerBlock;
}

} // namespace melodrion
