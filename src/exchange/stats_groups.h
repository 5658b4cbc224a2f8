#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace melodrion::exchange {

struct StatsGroup {
    std::string key; // code-page text; empty for entries without one
    std::int64_t entries = 0;
    std::int64_t media = 0; // the media (by the Media Counting rule) that hold an entry of the group
};

class RunFile;

// The groups of a count, most entries first, then by name as the sort orders names. Few groups
// are held in memory; many are read, in that order, from sorted runs in an unnamed temporary
// file each time they are walked.
class StatsGroups {
public:
    StatsGroups();
    // Groups held in order, or (with `runs`) the spans of that file's runs that hold them.
    StatsGroups(std::vector<StatsGroup> held, std::unique_ptr<RunFile> runs,
                std::vector<std::pair<std::uint64_t, std::uint64_t>> spans, std::int64_t count);
    StatsGroups(StatsGroups&&) noexcept;
    StatsGroups& operator=(StatsGroups&&) noexcept;
    ~StatsGroups();

    std::int64_t size() const { return m_count; }
    // Hands every group to `take` in order; may be called again.
    void forEach(const std::function<void(const StatsGroup&)>& take) const;

private:
    std::vector<StatsGroup> m_held;
    std::unique_ptr<RunFile> m_runs; // or the groups in sorted runs
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_spans;
    std::int64_t m_count = 0;
};

// Counts entries, and the media holding them, by a key, in memory of about `budget` bytes
// whatever the number of keys: when the tallies outgrow it they are written, sorted by key, to an
// unnamed temporary file (gone with the program on any end), and merged at the end.
class GroupTally {
public:
    explicit GroupTally(std::size_t budget = std::size_t{64} << 20);
    ~GroupTally();
    GroupTally(const GroupTally&) = delete;
    GroupTally& operator=(const GroupTally&) = delete;

    // One entry of the key on the given medium (media are numbered in the order they are met).
    void add(std::string_view key, std::int64_t medium);
    struct Tally;
    // The count of a part of the catalogue walked apart, its media numbered as the whole's: a medium
    // it shares with the key's last one so far counts once.
    void add(std::string_view key, const Tally& part);
    StatsGroups finish();

    struct Tally {
        std::int64_t entries = 0, media = 0, firstMedium = -1, lastMedium = -1;
    };

private:
    void spill();

    std::size_t m_budget, m_used = 0;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Tallies = std::unordered_map<std::string, Tally, KeyHash, std::equal_to<>>;
    Tallies m_tallies;
    std::unique_ptr<RunFile> m_runs;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_spans; // each run's place in the file
};

} // namespace melodrion::exchange
