#pragma once

#include "storage/record_file.h"
#include "storage/record_scanner.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace melodrion {

// Which entries of a catalogue pass a test, worked out a stretch at a time on several threads,
// ahead of a walk that goes entry by entry and shows each one. The walk then reads only the
// entries it needs: every other one is known to pass or to fail. An entry that could not be read
// ahead is unknown, so the walk reads it itself and meets its failure where it would have anyway.
//
// Test is copied for each thread. `test.prime(before)` is given the entry before the first one a
// copy tests (not called for entry 1), then `test(entry)` each entry in order; both take the
// entry's 455 bytes.
enum class Ahead { Fails, Passes, Unknown };

template <class Test>
class EntriesAhead {
public:
    static constexpr std::int64_t StretchEntries = 131072; // about 60 MB of the file; an eighth a thread at most

    // Entries 1 to `last` of `file`, `stretch` entries at a time.
    EntriesAhead(const RecordFile& file, Test test, std::int64_t last, std::int64_t stretch = StretchEntries)
        : m_file(file), m_test(std::move(test)), m_last(last), m_stretch(std::max<std::int64_t>(stretch, 1))
    {
    }
    ~EntriesAhead()
    {
        if (m_following.valid())
            m_following.wait();
    }
    EntriesAhead(const EntriesAhead&) = delete;
    EntriesAhead& operator=(const EntriesAhead&) = delete;

    // What became of entry `pos` (1 <= pos <= last). Asked with `pos` going up, as a walk does;
    // any other order is answered as well, only slower.
    Ahead at(std::int64_t pos)
    {
        if (pos < m_from || pos >= m_to)
            lookAhead(pos);
        const std::int64_t key = pos * 2;
        if (m_next > 0 && m_named[m_next - 1] >= key)
            m_next = static_cast<std::size_t>(std::lower_bound(m_named.begin(), m_named.end(), key) - m_named.begin());
        while (m_next < m_named.size() && m_named[m_next] < key)
            ++m_next;
        if (m_next == m_named.size() || m_named[m_next] / 2 != pos)
            return Ahead::Fails;
        return m_named[m_next] % 2 == 0 ? Ahead::Passes : Ahead::Unknown;
    }

private:
    // Makes [from, from + m_stretch) the stretch looked at, and starts on the one after it while the
    // walk goes through this one.
    void lookAhead(std::int64_t from)
    {
        const std::int64_t to = std::min(m_last + 1, from + m_stretch);
        if (m_following.valid() && m_followingFrom == from)
            m_named = m_following.get();
        else
            m_named = namedIn(from, to);
        if (m_following.valid())
            m_following.wait(); // a stretch the walk jumped past
        m_from = from;
        m_to = to;
        m_next = 0;
        if (to > m_last)
            return;
        const std::int64_t next = std::min(m_last + 1, to + m_stretch);
        try {
            m_following = std::async(std::launch::async, [this, to, next] { return namedIn(to, next); });
            m_followingFrom = to;
        } catch (...) {
            m_following = {}; // no thread to be had: the next stretch is worked out when it is reached
        }
    }

    std::vector<std::int64_t> namedIn(std::int64_t from, std::int64_t to) const
    {
        std::vector<std::int64_t> out;
        if (to <= from)
            return out;
        // A small catalogue is looked through on one thread: starting threads would cost more.
        // Scanning is bound by memory more than by the processor: a few threads take what there is.
        const std::int64_t entries = to - from, perThread = std::max<std::int64_t>(m_stretch / 8, 1);
        const std::int64_t threads = std::min<std::int64_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u),
                                                            (entries + perThread - 1) / perThread);
        const auto count = static_cast<std::size_t>(std::max<std::int64_t>(threads, 1));
        std::vector<std::vector<std::int64_t>> parts(count);
        std::vector<std::exception_ptr> failures(count); // memory ran out in a thread: told here
        std::vector<std::thread> workers;
        const std::int64_t share = (entries + threads - 1) / threads;
        for (std::int64_t t = 1; t < threads; ++t) {
            const std::int64_t a = from + t * share, b = std::min(to, a + share);
            const auto i = static_cast<std::size_t>(t);
            try {
                workers.emplace_back([this, a, b, &part = parts[i], &failure = failures[i]] {
                    try {
                        walk(a, b, part);
                    } catch (...) {
                        failure = std::current_exception();
                    }
                });
            } catch (...) {
                walk(a, b, parts[i]); // no thread to be had: here, then
            }
        }
        try {
            walk(from, std::min(to, from + share), parts[0]);
        } catch (...) {
            failures[0] = std::current_exception();
        }
        for (auto& w : workers)
            w.join();
        for (const auto& f : failures)
            if (f)
                std::rethrow_exception(f);
        for (const auto& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    }

    // The entries of [from, to) that pass or are unknown, in order, each as 2n (passes) or 2n + 1.
    void walk(std::int64_t from, std::int64_t to, std::vector<std::int64_t>& out) const
    {
        const auto unknownFrom = [&](std::int64_t n) {
            for (; n < to; ++n)
                out.push_back(2 * n + 1);
        };
        if (to <= from)
            return;
        Test test = m_test;
        std::optional<RecordScanner> scanner;
        try {
            scanner.emplace(m_file);
            if (from > 1)
                test.prime(scanner->entry(static_cast<std::int32_t>(from - 1)));
        } catch (...) {
            unknownFrom(from); // without a scanner or the entry before, the walk judges them all
            return;
        }
        for (std::int64_t n = from; n < to; ++n) {
            try {
                if (test(scanner->entry(static_cast<std::int32_t>(n))))
                    out.push_back(2 * n);
            } catch (...) {
                unknownFrom(n); // the test's state is lost with the entry: the walk judges the rest
                return;
            }
        }
    }

    const RecordFile& m_file;
    const Test m_test;
    std::int64_t m_last;
    std::int64_t m_stretch;
    std::int64_t m_from = 0, m_to = 0; // the stretch looked at, [m_from, m_to)
    std::vector<std::int64_t> m_named;  // of the stretch, in order: 2n passes, 2n + 1 unknown
    std::size_t m_next = 0;
    std::future<std::vector<std::int64_t>> m_following; // of the stretch from m_to, being worked out
    std::int64_t m_followingFrom = 0;
};

} // namespace melodrion
