#pragma once

#include "catalogue/match.h"
#include "storage/entries_ahead.h"

#include <vector>

namespace melodrion {

// The search's test for entries looked at ahead: every probe found in one of its fields.
class ProbeTest {
public:
    explicit ProbeTest(const std::vector<Probe>& probes) : m_probes(&probes) {}
    void prime(const char*) {}
    bool operator()(const char* entry) const { return entryMatches(entry, *m_probes); }

private:
    const std::vector<Probe>* m_probes; // the search's, which outlive the walk
};

// Which entries a find or a multi search has to look at: those that match and those not read ahead.
class MatchesAhead {
public:
    MatchesAhead(const RecordFile& file, const std::vector<Probe>& probes, std::int64_t last,
                 std::int64_t stretch = EntriesAhead<ProbeTest>::StretchEntries)
        : m_ahead(file, ProbeTest(probes), last, stretch)
    {
    }
    bool mayMatch(std::int64_t pos) { return m_ahead.at(pos) != Ahead::Fails; }
    // The next entry after `pos` that may match, when mayMatch(pos) has just found it in reach; else 0.
    std::int64_t following(std::int64_t pos) const { return m_ahead.following(pos); }

private:
    EntriesAhead<ProbeTest> m_ahead;
};

} // namespace melodrion
