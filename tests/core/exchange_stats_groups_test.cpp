#include "exchange/stats_groups.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace melodrion::exchange;

namespace {

struct Walk {
    std::vector<std::string> keys;
    std::vector<std::int64_t> entries, media;
    bool operator==(const Walk&) const = default;
};

Walk walk(const StatsGroups& g)
{
    Walk w;
    g.forEach([&](const StatsGroup& x) {
        w.keys.push_back(x.key);
        w.entries.push_back(x.entries);
        w.media.push_back(x.media);
    });
    return w;
}

// The entries of a catalogue walk: (key, medium), media numbered as they are met. Media run long
// enough to cross the runs' borders, and keys come back after long gaps.
std::vector<std::pair<std::string, std::int64_t>> entries()
{
    std::vector<std::pair<std::string, std::int64_t>> e;
    std::uint32_t seed = 7;
    std::int64_t medium = 0;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        if (seed % 7 == 0)
            ++medium;
        const unsigned k = (seed >> 8) % (i < 10000 ? 3000u : 600u);
        e.emplace_back(k % 5 == 0 ? std::string() : "label " + std::to_string(k) + (k % 3 ? "" : " with a longer name"),
                       medium);
    }
    return e;
}

std::size_t filesIn(const std::filesystem::path& dir)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

} // namespace

// Counted in a little memory, with sorted runs on the disk and merged, the groups are those
// counted in memory alone: the same order, entries and media, walked as often as wanted.
TEST(StatsGroups, RunsOnTheDiskGiveTheGroupsOfMemory)
{
    const auto all = entries();
    // Where the runs go, so that their leaving nothing behind can be seen.
    const auto dir = std::filesystem::temp_directory_path() / ("stats-groups-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const char* old = std::getenv("TMPDIR");
    const std::string oldValue = old ? old : "";
    ::setenv("TMPDIR", dir.c_str(), 1);

    GroupTally inMemory;
    GroupTally onDisk(16 << 10);
    std::map<std::string, std::int64_t> count;
    std::map<std::string, std::set<std::int64_t>> media;
    for (const auto& [key, medium] : all) {
        inMemory.add(key, medium);
        onDisk.add(key, medium);
        ++count[key];
        media[key].insert(medium);
    }
    const StatsGroups a = inMemory.finish(), b = onDisk.finish();
    EXPECT_EQ(filesIn(dir), 0u); // unnamed, or unlinked at once
    const Walk wa = walk(a), wb = walk(b);
    ASSERT_EQ(wa.keys.size(), count.size());
    EXPECT_EQ(b.size(), static_cast<std::int64_t>(count.size()));
    EXPECT_TRUE(wa == wb);
    EXPECT_TRUE(walk(b) == wb);
    for (std::size_t i = 0; i < wa.keys.size(); ++i) {
        EXPECT_EQ(wa.entries[i], count[wa.keys[i]]) << wa.keys[i];
        EXPECT_EQ(wa.media[i], static_cast<std::int64_t>(media[wa.keys[i]].size())) << wa.keys[i];
        if (i > 0) {
            EXPECT_GE(wa.entries[i - 1], wa.entries[i]);
        }
    }

    if (old)
        ::setenv("TMPDIR", oldValue.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::filesystem::remove_all(dir);
}
