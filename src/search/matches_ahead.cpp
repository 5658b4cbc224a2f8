#include "matches_ahead.h"

#include "storage/record_scanner.h"

#include <algorithm>
#include <thread>

namespace melodrion {

namespace {

// The entries of [from, to) that may match, in order.
void candidatesIn(const RecordFile& file, const std::vector<Probe>& probes, std::int64_t from, std::int64_t to,
                  std::vector<std::int64_t>& out)
{
    try {
        RecordScanner scanner(file);
        for (std::int64_t n = from; n < to; ++n) {
            bool match = true;
            try {
                match = entryMatches(scanner.entry(static_cast<std::int32_t>(n)), probes);
            } catch (...) {
                // left to the scan, which reads it and meets the failure itself
            }
            if (match)
                out.push_back(n);
        }
    } catch (...) {
        out.clear(); // no scanner: every entry is left to the scan
        for (std::int64_t n = from; n < to; ++n)
            out.push_back(n);
    }
}

// Scanning is bound by memory more than by the processor: a few threads take what there is.
unsigned lookingThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, 4u);
}

} // namespace

MatchesAhead::MatchesAhead(const RecordFile& file, const std::vector<Probe>& probes, std::int64_t last,
                           std::int64_t stretch)
    : m_file(file), m_probes(probes), m_last(last), m_stretch(std::max<std::int64_t>(stretch, 1))
{
}

MatchesAhead::~MatchesAhead()
{
    if (m_following.valid())
        m_following.wait();
}

void MatchesAhead::lookAhead(std::int64_t from)
{
    const std::int64_t to = std::min(m_last + 1, from + m_stretch);
    if (m_following.valid() && m_followingFrom == from)
        m_candidates = m_following.get();
    else
        m_candidates = candidates(from, to);
    if (m_following.valid())
        m_following.wait(); // a stretch the scan jumped past
    m_from = from;
    m_to = to;
    m_next = 0;
    if (to > m_last)
        return;
    const std::int64_t next = std::min(m_last + 1, to + m_stretch);
    try {
        m_following = std::async(std::launch::async, [this, to, next] { return candidates(to, next); });
        m_followingFrom = to;
    } catch (...) {
        m_following = {}; // no thread to be had: the next stretch is worked out when it is reached
    }
}

std::vector<std::int64_t> MatchesAhead::candidates(std::int64_t from, std::int64_t to) const
{
    std::vector<std::int64_t> out;
    if (to <= from)
        return out;
    // A small catalogue is looked through on one thread: starting threads would cost more.
    const std::int64_t entries = to - from, perThread = std::max<std::int64_t>(m_stretch / 8, 1);
    const auto threads = static_cast<std::int64_t>(
        std::min<std::int64_t>(lookingThreads(), (entries + perThread - 1) / perThread));
    if (threads <= 1) {
        candidatesIn(m_file, m_probes, from, to, out);
        return out;
    }
    std::vector<std::vector<std::int64_t>> parts(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    const std::int64_t share = (entries + threads - 1) / threads;
    for (std::int64_t t = 1; t < threads; ++t) {
        const std::int64_t a = from + t * share, b = std::min(to, a + share);
        auto& part = parts[static_cast<std::size_t>(t)];
        try {
            workers.emplace_back([this, a, b, &part] { candidatesIn(m_file, m_probes, a, b, part); });
        } catch (...) {
            candidatesIn(m_file, m_probes, a, b, part); // no thread to be had: here, then
        }
    }
    candidatesIn(m_file, m_probes, from, std::min(to, from + share), parts[0]);
    for (auto& w : workers)
        w.join();
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace melodrion
