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
    const std::size_t done =
        m_file.readBytes(static_cast<std::uint64_t>(first - 1) * RecordLength, m_block.get(), BlockBytes);
    std::memset(m_block.get() + done, 0, BlockBytes - done);
    m_first = first;
    m_end = static_cast<std::int64_t>(first) + EntriesPerBlock;
}

} // namespace melodrion
