#include "stats.h"

#include "parts_walk.h"

#include "catalogue/media_counter.h"
#include "framework/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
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

// The groups of one part of the file, each known by a small number while the part is walked. An
// entry's key is found from its raw bytes in a small table of the keys last seen (the composer's
// field as stored, or the medium's word), so that no text is made and hashed for it; only a key
// that is not in the table is made as text and looked up among the part's groups.
class PartKeys {
public:
    explicit PartKeys(StatsBy by) : m_by(by) {}

    struct Group {
        std::string key;
        std::int64_t entries = 0, media = 0, firstMedium = -1, lastMedium = -1;
    };

    Group& of(const char* entry)
    {
        const std::string_view raw = rawKey(entry);
        if (raw.empty() && m_by == StatsBy::Label)
            return groupNamed(keyOf(entry, m_by));
        Slot& slot = m_slots[slotOf(raw)];
        if (slot.group >= 0 && slot.length == raw.size() && std::memcmp(slot.bytes, raw.data(), raw.size()) == 0)
            return m_groups[static_cast<std::size_t>(slot.group)];
        const std::int32_t g = indexOf(keyOf(entry, m_by));
        slot.group = g;
        slot.length = static_cast<std::uint8_t>(raw.size());
        std::memcpy(slot.bytes, raw.data(), raw.size());
        return m_groups[static_cast<std::size_t>(g)];
    }

    std::vector<Group>& groups() { return m_groups; }

private:
    static constexpr std::size_t SlotCount = 256, MaxRaw = 48;
    struct Slot {
        std::int32_t group = -1;
        std::uint8_t length = 0;
        char bytes[MaxRaw];
    };

    // The bytes that decide the key, when they are few enough for the table: the composer's whole
    // field (the same bytes always show as the same composer), or the medium's word. Empty: none.
    std::string_view rawKey(const char* entry) const
    {
        switch (m_by) {
        case StatsBy::Composer: {
            const FieldLayout& l = kFieldLayout[static_cast<std::size_t>(Field::Composer)];
            return l.width <= MaxRaw ? std::string_view(entry + l.offset, l.width) : std::string_view();
        }
        case StatsBy::Medium: {
            const std::string_view word = keyOf(entry, m_by);
            return word.size() <= MaxRaw ? word : std::string_view();
        }
        case StatsBy::Label: return {};
        }
        return {};
    }

    static std::size_t slotOf(std::string_view raw)
    {
        std::uint64_t head = 0, tail = 0;
        std::memcpy(&head, raw.data(), std::min<std::size_t>(raw.size(), 8));
        if (raw.size() > 8)
            std::memcpy(&tail, raw.data() + raw.size() - 8, 8);
        const std::uint64_t mixed = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ raw.size()) * 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(mixed >> 56) % SlotCount;
    }

    std::int32_t indexOf(std::string_view key)
    {
        m_probe.assign(key);
        const auto [at, made] = m_index.try_emplace(m_probe, static_cast<std::int32_t>(m_groups.size()));
        if (made)
            m_groups.push_back({m_probe});
        return at->second;
    }
    Group& groupNamed(std::string_view key) { return m_groups[static_cast<std::size_t>(indexOf(key))]; }

    StatsBy m_by;
    std::array<Slot, SlotCount> m_slots{};
    std::unordered_map<std::string, std::int32_t> m_index;
    std::vector<Group> m_groups;
    std::string m_probe;
};

// What one part of the file holds. Its media are numbered from the medium of the entry before the
// part (0) on; the very first part numbers them from 0 at its first entry.
struct PartTally {
    std::optional<PartKeys> keys;
    PartKeys::Group all; // every counted entry, as one group
    std::int64_t endMedium = 0; // the medium of the part's last entry
    std::int64_t last = 0;
};

// Counts an entry of medium `medium` in a group: the group holds one more medium when it had none
// of its entries in this one before.
void tally(PartKeys::Group& g, std::int64_t medium)
{
    ++g.entries;
    if (g.lastMedium != medium) {
        ++g.media;
        if (g.firstMedium < 0)
            g.firstMedium = medium;
        g.lastMedium = medium;
    }
}

// The part's counts of a group added to the whole's: a medium the part shares with the one before
// (its medium 0, when the group's last medium so far is that one) is counted once.
void mergeGroup(PartKeys::Group& whole, const PartKeys::Group& part, std::int64_t base)
{
    if (part.entries == 0)
        return;
    whole.entries += part.entries;
    whole.media += part.media - (whole.lastMedium >= 0 && whole.lastMedium == base + part.firstMedium ? 1 : 0);
    whole.lastMedium = base + part.lastMedium;
}

} // namespace

CatalogueStats catalogueStats(const RecordFile& file, StatsBy by, Progress* progress)
{
    GroupTally tallies; // bounded memory for any number of groups
    CatalogueStats stats;
    const std::int64_t count = RecordFile::countFor(file.length(), false);
    if (progress)
        progress->total = count;
    // A medium begins at the first entry and wherever the first characters of the identity change,
    // as Media Counting has it.
    constexpr std::int64_t PartEntries = 8192;
    PartKeys::Group all;
    std::int64_t base = 0; // the medium, counted over the whole file, of the last part's last entry
    walkInParts<PartTally>(
        file, count, PartEntries,
        [by](std::int64_t first, std::int64_t last, RecordScanner& scanner, PartTally& part) {
            part.keys.emplace(by);
            char previous[MediaCounter::KeyLength] = {};
            std::int64_t medium = -1;
            if (first > 1) {
                std::memcpy(previous, scanner.entry(static_cast<std::int32_t>(first - 1)), sizeof previous);
                medium = 0;
            }
            for (std::int64_t n = first; n <= last; ++n) {
                const char* e = scanner.entry(static_cast<std::int32_t>(n));
                if (medium < 0 || std::memcmp(previous, e, sizeof previous) != 0)
                    ++medium;
                std::memcpy(previous, e, sizeof previous);
                if (!counted(e))
                    continue;
                tally(part.keys->of(e), medium);
                tally(part.all, medium);
            }
            part.endMedium = medium;
            part.last = last;
        },
        [&](PartTally& part) {
            for (const PartKeys::Group& g : part.keys->groups())
                tallies.add(g.key, {g.entries, g.media, base + g.firstMedium, base + g.lastMedium});
            mergeGroup(all, part.all, base);
            base += part.endMedium;
            if (progress)
                progress->done.store(part.last, std::memory_order_relaxed);
        });
    stats.entries = all.entries;
    stats.media = all.media;
    stats.groups = tallies.finish();
    return stats;
}

} // namespace melodrion::exchange
