#include "resort.h"

#include "platform/codepage.h"
#include "platform/errors.h"
#include "safe_copy.h"
#include "storage/catalog_record.h"
#include "storage/record_file.h"
#include "storage/record_scanner.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace melodrion {

void resortRecordFile(const std::filesystem::path& path, SortBy by)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw Failure(Condition::FileNotFound, "File not found: " + path.string());
    const RecordFile file(path);
    const std::uint64_t length = file.length();
    const std::uint64_t whole = length / RecordLength;
    if (whole > static_cast<std::uint64_t>(INT32_MAX))
        throw Failure(Condition::General, "Too many entries in " + path.string());
    const auto count = static_cast<std::int32_t>(whole);
    const FieldLayout layout = kFieldLayout[static_cast<std::size_t>(by == SortBy::Composer ? Field::Composer
                                                                                             : Field::Identity)];

    std::vector<std::string> keys(static_cast<std::size_t>(count));
    {
        RecordScanner scanner(file);
        for (std::int32_t n = 1; n <= count; ++n) {
            const char* e = scanner.entry(n);
            keys[static_cast<std::size_t>(n - 1)] =
                codepage::sortKey(trimBlanks(std::string_view(e + layout.offset, layout.width)));
        }
    }
    std::vector<std::int32_t> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
    });
    keys.clear();
    keys.shrink_to_fit();

    ReplaceBeside out(path);
    constexpr std::size_t Batch = 256;
    std::vector<char> buffer(Batch * RecordLength);
    std::size_t held = 0;
    for (std::int32_t i : order) {
        const std::uint64_t at = static_cast<std::uint64_t>(i) * RecordLength;
        if (file.readBytes(at, buffer.data() + held * RecordLength, RecordLength) != RecordLength)
            throw Failure(Condition::General, "The record file changed while it was sorted: " + path.string());
        if (++held == Batch) {
            out.write(buffer.data(), held * RecordLength);
            held = 0;
        }
    }
    out.write(buffer.data(), held * RecordLength);
    if (const std::uint64_t rest = length - whole * RecordLength) {
        char tail[RecordLength];
        const std::size_t got = file.readBytes(whole * RecordLength, tail, static_cast<std::size_t>(rest));
        out.write(tail, got);
    }
    out.commit();
}

} // namespace melodrion
