#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "catalogue/match.h"
#include "storage/catalog_record.h"

namespace melodrion {

// Counts the physical media of a catalogue walked in its stored order: all entries of one medium
// share the first seven characters of their identity (trailing blanks included), so a medium starts
// at the first entry and wherever that key changes. With a filter only the media whose first entry's
// identity holds the filter (case kept, at the field's full width) are counted.
class MediaCounter {
public:
    static constexpr std::size_t KeyLength = 7;

    explicit MediaCounter(std::string filter = {}) : m_filter(std::move(filter)), m_rare(rareByte(m_filter)) {}

    // Takes the next entry's 455 bytes; returns whether the running count grew.
    bool add(const char* entry)
    {
        const bool starts = m_seen == 0 || std::memcmp(m_previous, entry, KeyLength) != 0;
        std::memcpy(m_previous, entry, KeyLength);
        ++m_seen;
        bool grew = false;
        if (!m_filter.empty())
            grew = starts && occursIn(std::string_view(entry, fieldWidth(Field::Identity)), m_filter, m_rare);
        else
            grew = starts && m_seen > 1; // the medium that ends here; the last one is added by total()
        m_running += grew;
        return grew;
    }

    // Takes the next entry whose growth is already known (worked out by another counter that saw
    // the entry before it); returns `grew`. The entry's key is not kept: add() must not follow.
    bool addKnown(bool grew)
    {
        ++m_seen;
        m_running += grew;
        return grew;
    }

    bool filtered() const { return !m_filter.empty(); }
    // The count while walking: without a filter, the media already left behind.
    std::int64_t running() const { return m_running; }
    // The count after the last entry: without a filter the medium still open counts too.
    std::int64_t total() const { return m_running + (m_filter.empty() && m_seen > 0 ? 1 : 0); }

private:
    std::string m_filter;
    std::size_t m_rare; // rareByte(m_filter)
    char m_previous[KeyLength] = {};
    std::int64_t m_seen = 0;
    std::int64_t m_running = 0;
};

// Whether an entry makes the count grow, for a walk that works it out ahead on other threads
// (EntriesAhead): a counter of its own that has seen the entry before.
class MediaGrowth {
public:
    explicit MediaGrowth(const std::string& filter) : m_counter(filter) {}
    void prime(const char* before) { m_counter.add(before); }
    bool operator()(const char* entry) { return m_counter.add(entry); }

private:
    MediaCounter m_counter;
};

} // namespace melodrion
