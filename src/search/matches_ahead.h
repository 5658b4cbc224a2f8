#pragma once

#include "search/match.h"
#include "storage/record_file.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <vector>

namespace melodrion {

// Which entries of a catalogue may match a search, worked out a stretch at a time on several
// threads, ahead of a scan that goes entry by entry and shows each one. The scan then reads only
// the entries named here: every other one is known not to match. An entry that could not be read
// ahead is named too, so the scan meets its failure where it would have met it anyway.
class MatchesAhead {
public:
    // Entries 1 to `last` of `file`, `stretch` entries at a time; the probes are kept by reference
    // and must outlive this.
    MatchesAhead(const RecordFile& file, const std::vector<Probe>& probes, std::int64_t last,
                 std::int64_t stretch = StretchEntries);
    ~MatchesAhead();
    MatchesAhead(const MatchesAhead&) = delete;
    MatchesAhead& operator=(const MatchesAhead&) = delete;

    // Whether the scan must look at entry `pos` itself (1 <= pos <= last). Asked with `pos`
    // going up, as a scan does; any other order is answered as well, only slower.
    bool mayMatch(std::int64_t pos)
    {
        if (pos < m_from || pos >= m_to)
            lookAhead(pos);
        else if (m_next > 0 && m_candidates[m_next - 1] >= pos)
            m_next = static_cast<std::size_t>(std::lower_bound(m_candidates.begin(), m_candidates.end(), pos) -
                                              m_candidates.begin());
        while (m_next < m_candidates.size() && m_candidates[m_next] < pos)
            ++m_next;
        return m_next < m_candidates.size() && m_candidates[m_next] == pos;
    }

    static constexpr std::int64_t StretchEntries = 131072; // about 60 MB of the file; an eighth a thread at most

private:
    // Makes [from, from + m_stretch) the stretch looked at, and starts on the one after it
    // while the scan goes through this one.
    void lookAhead(std::int64_t from);
    std::vector<std::int64_t> candidates(std::int64_t from, std::int64_t to) const;

    const RecordFile& m_file;
    const std::vector<Probe>& m_probes;
    std::int64_t m_last;
    std::int64_t m_stretch;
    std::int64_t m_from = 0, m_to = 0; // the stretch looked at, [m_from, m_to)
    std::vector<std::int64_t> m_candidates; // of the stretch, in order
    std::size_t m_next = 0;
    std::future<std::vector<std::int64_t>> m_following; // of the stretch from m_to, being worked out
    std::int64_t m_followingFrom = 0;
};

} // namespace melodrion
