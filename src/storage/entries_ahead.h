#pragma once

#include "storage/record_file.h"
#include "storage/record_scanner.h"

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace melodrion {

// Which entries of a catalogue pass a test, worked out a stretch at a time on several threads,
// ahead of a walk that goes entry by entry and shows each one. The walk then reads only the entries
// it needs: every other one is known to pass or to fail. An entry that could not be read ahead is
// unknown, so the walk reads it itself and meets its failure where it would have anyway.
//
// A thread of its own works out one stretch after another, up to MaxReady stretches ahead of the
// walk, so that the walk does not wait once it has begun; the first stretches are short, each twice
// the one before, so that it begins soon.
//
// Test is copied for each thread. `test.prime(before)` is given the entry before the first one a
// copy tests (not called for entry 1), then `test(entry)` each entry in order; both take the
// entry's 455 bytes.
enum class Ahead { Fails, Passes, Unknown };

template <class Test>
class EntriesAhead {
public:
    static constexpr std::int64_t StretchEntries = 131072; // about 60 MB of the file
    static constexpr std::int64_t FirstStretchDivisor = 8; // the first stretch is this part of a full one
    static constexpr std::size_t MaxReady = 2;             // stretches worked out and not yet walked

    // Entries 1 to `last` of `file`, `stretch` entries at a time.
    EntriesAhead(const RecordFile& file, Test test, std::int64_t last, std::int64_t stretch = StretchEntries)
        : m_file(file), m_test(std::move(test)), m_last(last), m_stretch(std::max<std::int64_t>(stretch, 1))
    {
    }
    ~EntriesAhead() { stop(); }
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

    // The next entry after `pos` that at() would not answer Fails for, in the stretch of the last
    // at(pos); 0 when there is none in it. For a walk that asks the system for it early.
    std::int64_t following(std::int64_t pos) const
    {
        for (std::size_t i = m_next; i < m_named.size(); ++i)
            if (m_named[i] / 2 > pos)
                return m_named[i] / 2;
        return 0;
    }

private:
    struct Stretch {
        std::int64_t from = 0, to = 0;
        std::vector<std::int64_t> named;
        std::exception_ptr failure; // memory ran out: told to the walk when it comes to the stretch
    };

    // Makes the stretch holding `pos` the one looked at: the next one worked out when the walk goes
    // on in order, else one worked out from `pos` on, after the work ahead is begun again there.
    void lookAhead(std::int64_t pos)
    {
        if (!m_working || pos != m_to)
            workFrom(pos);
        Stretch s;
        bool taken = false;
        if (m_working) {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [&] { return !m_ready.empty() || m_lost; });
            if (!m_ready.empty()) {
                s = std::move(m_ready.front());
                m_ready.pop_front();
                taken = true;
            }
            lock.unlock();
            m_changed.notify_all();
            if (!taken)
                stop(); // the worker could not hand its stretch on and has ended
        }
        if (!taken) {
            // No thread to be had, or none to hand the stretch on: it is worked out here and now.
            s.from = pos;
            s.to = std::min(m_last + 1, pos + m_stretch);
            s.named = namedIn(s.from, s.to);
        }
        if (s.failure) {
            stop(); // the worker has ended with it: the next stretch asked for is begun anew
            std::rethrow_exception(s.failure);
        }
        m_named = std::move(s.named);
        m_from = s.from;
        m_to = s.to;
        m_next = 0;
    }

    // Begins the work ahead anew from entry `from`.
    void workFrom(std::int64_t from)
    {
        stop();
        try {
            m_worker = std::thread([this, from] { work(from); });
            m_working = true;
        } catch (...) {
            m_working = false;
        }
    }

    void stop()
    {
        if (!m_worker.joinable())
            return;
        {
            const std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_worker.join();
        m_ready.clear();
        m_stopping = m_lost = false;
        m_working = false;
    }

    // The worker thread: stretch after stretch from `from` to the last entry.
    void work(std::int64_t from)
    {
        std::int64_t size = std::max<std::int64_t>(m_stretch / FirstStretchDivisor, 1);
        while (from <= m_last) {
            {
                std::unique_lock lock(m_lock);
                m_changed.wait(lock, [&] { return m_stopping || m_ready.size() < MaxReady; });
                if (m_stopping)
                    return;
            }
            Stretch s;
            s.from = from;
            s.to = std::min(m_last + 1, from + size);
            try {
                s.named = namedIn(s.from, s.to);
            } catch (...) {
                s.failure = std::current_exception();
            }
            bool failed = s.failure != nullptr;
            {
                const std::lock_guard lock(m_lock);
                try {
                    m_ready.push_back(std::move(s));
                } catch (...) {
                    m_lost = failed = true; // no memory to hand it on: the walk works it out itself
                }
            }
            m_changed.notify_all();
            if (failed)
                return;
            from = std::min(m_last + 1, from + size);
            size = std::min(size * 2, m_stretch);
        }
    }

    std::vector<std::int64_t> namedIn(std::int64_t from, std::int64_t to) const
    {
        std::vector<std::int64_t> out;
        if (to <= from)
            return out;
        // A small catalogue is looked through on one thread: starting threads would cost more.
        // Scanning is bound by memory more than by the processor: a few threads take what there is.
        const std::int64_t entries = to - from, perThread = std::max<std::int64_t>(m_stretch / 32, 1);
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

    // The work ahead: the stretches worked out and not yet walked, in order.
    std::thread m_worker;
    bool m_working = false; // m_worker works from the stretch after [m_from, m_to) (or from the one asked)
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Stretch> m_ready;
    bool m_stopping = false;
    bool m_lost = false; // the worker ended without handing on its last stretch
};

} // namespace melodrion
