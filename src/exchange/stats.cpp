#include "stats.h"

#include "maintenance/media_counter.h"
#include "framework/codepage.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace melodrion::exchange {

namespace {

std::string_view keyOf(const char* entry, StatsBy by)
{
    auto field = [&](Field f) {
        const FieldLayout& l = kFieldLayout[static_cast<std::size_t>(f)];
        return shownText(std::string_view(entry + l.offset, l.width));
    };
    switch (by) {
    case StatsBy::Composer: return field(Field::Composer);
    case StatsBy::Label: {
        const std::string_view cover = field(Field::Cover);
        return trimBlanks(cover.substr(0, cover.find("  ")));
    }
    case StatsBy::Medium: {
        const std::string_view identity = field(Field::Identity);
        return identity.substr(0, identity.find(' '));
    }
    }
    return {};
}

bool counted(const char* entry)
{
    const std::string_view identity = shownText(std::string_view(entry, fieldWidth(Field::Identity)));
    if (identity == DeletedMarker)
        return false;
    for (std::size_t i = fieldWidth(Field::Identity); i < RecordLength; ++i)
        if (entry[i] != ' ' && entry[i] != '\0')
            return true;
    return !identity.empty() && identity != NewEntryIdentity; // a new empty entry, or a blank one
}

} // namespace

CatalogueStats catalogueStats(const RecordFile& file, StatsBy by, Progress* progress)
{
    GroupTally tallies; // bounded memory for any number of groups
    CatalogueStats stats;
    const std::int64_t count = RecordFile::countFor(file.length(), false);
    if (progress)
        progress->total = count;
    constexpr std::size_t Block = 4096;
    std::vector<char> block(Block * RecordLength);
    // A medium begins at the first entry and wherever the first characters of the identity change,
    // as Media Counting has it.
    char previous[MediaCounter::KeyLength] = {};
    std::int64_t medium = -1, lastCountedMedium = -1;
    for (std::int64_t first = 0; first < count; first += static_cast<std::int64_t>(Block)) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(Block, count - first));
        const std::size_t got =
            file.readBytes(static_cast<std::uint64_t>(first) * RecordLength, block.data(), n * RecordLength);
        std::memset(block.data() + got, 0, n * RecordLength - got);
        for (std::size_t i = 0; i < n; ++i) {
            const char* e = block.data() + i * RecordLength;
            if (medium < 0 || std::memcmp(previous, e, sizeof previous) != 0)
                ++medium;
            std::memcpy(previous, e, sizeof previous);
            if (!counted(e))
                continue;
            tallies.add(keyOf(e, by), medium);
            ++stats.entries;
            if (lastCountedMedium != medium) {
                ++stats.media;
                lastCountedMedium = medium;
            }
        }
        if (progress)
            progress->done.store(first + static_cast<std::int64_t>(n), std::memory_order_relaxed);
    }
    stats.groups = tallies.finish();
    return stats;
}

} // namespace melodrion::exchange
