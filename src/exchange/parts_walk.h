#pragma once

#include "ordered_work.h"
#include "storage/record_file.h"
#include "storage/record_scanner.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace melodrion::exchange {

// Scanners for the workers. A scanner tells its record file when it comes and goes, which is
// not done from several threads at once: they are all made and dropped by the calling thread,
// and the workers only borrow them.
class ScannerPool {
public:
    ScannerPool(const RecordFile& file, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            m_all.push_back(std::make_unique<RecordScanner>(file));
        for (auto& s : m_all)
            m_free.push_back(s.get());
    }
    // A scanner borrowed for one job, given back (its blocks let go) however the job ends.
    class Lease {
    public:
        explicit Lease(ScannerPool& pool) : m_pool(pool), m_scanner(pool.take()) {}
        ~Lease() { m_pool.give(m_scanner); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        RecordScanner& operator*() const { return m_scanner; }

    private:
        ScannerPool& m_pool;
        RecordScanner& m_scanner;
    };
    Lease lease() { return Lease(*this); }

private:
    RecordScanner& take()
    {
        std::lock_guard lock(m_mutex);
        RecordScanner* s = m_free.back();
        m_free.pop_back();
        return *s;
    }
    void give(RecordScanner& s)
    {
        s.forget();
        std::lock_guard lock(m_mutex);
        m_free.push_back(&s);
    }

    std::vector<std::unique_ptr<RecordScanner>> m_all;
    std::vector<RecordScanner*> m_free;
    std::mutex m_mutex;
};

// Threads for a walk that only reads and counts: it is bound by memory more than by the
// processor, and a few threads take what there is (as the desktop's walks have it).
inline unsigned walkWorkers() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

// Walks entries 1 to `count` in parts of `partEntries` on a few threads: `scan(first, last, scanner,
// part)` looks through the entries [first, last] of one part with a scanner of its own, and
// `merge(part)` takes the parts on one thread, one after another, in the order of the file (and the
// first failure of either ends the walk and is rethrown). A part that needs the entry before it
// reads it through the scanner it is given.
template <class Part>
void walkInParts(const RecordFile& file, std::int64_t count, std::int64_t partEntries,
                 const std::function<void(std::int64_t, std::int64_t, RecordScanner&, Part&)>& scan,
                 const std::function<void(Part&)>& merge)
{
    struct Job {
        std::int64_t first = 0, last = 0;
    };
    if (count <= 0)
        return;
    const unsigned workers = count > partEntries ? walkWorkers() : 1;
    ScannerPool scanners(file, workers);
    OrderedWork<Job, Part> work(
        workers, workers * 2,
        [&](Job& job, Part& part) {
            const ScannerPool::Lease lease = scanners.lease();
            RecordScanner& scanner = *lease;
            scan(job.first, job.last, scanner, part);
        },
        [&](Part& part) { merge(part); });
    for (std::int64_t first = 1; first <= count; first += partEntries)
        work.submit({first, std::min(count, first + partEntries - 1)});
    work.finish();
}

} // namespace melodrion::exchange
