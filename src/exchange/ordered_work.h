#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace melodrion::exchange {

// Pieces of work done by several threads and handed on in the order they were given: the caller
// submits jobs, workers turn each into a result, and one thread consumes the results in the
// order of their jobs (so a file is written front to back). At most `window` jobs are under way
// at once, so memory does not grow with the work. A failure of a job or of the consumer ends the
// work; the first failure in job order is rethrown by submit() or finish().
template <typename Job, typename Result>
class OrderedWork {
public:
    using Work = std::function<void(Job&, Result&)>;
    using Consume = std::function<void(Result&)>;

    OrderedWork(unsigned workers, std::size_t window, Work work, Consume consume)
        : m_work(std::move(work)), m_consume(std::move(consume)), m_slots(std::max<std::size_t>(window, 1))
    {
        for (unsigned i = 0; i < std::max(workers, 1u); ++i)
            m_threads.emplace_back([this] { workLoop(); });
        m_threads.emplace_back([this] { consumeLoop(); });
    }

    ~OrderedWork()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
            m_stop = true;
        }
        m_changed.notify_all();
        for (auto& t : m_threads)
            if (t.joinable())
                t.join();
    }

    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // Hands a job on; waits while the window is full. Rethrows a failure that ended the work.
    void submit(Job job)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stop || m_submitted - m_consumed < m_slots.size(); });
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (m_stop)
            return;
        Slot& s = m_slots[m_submitted % m_slots.size()];
        s.job = std::move(job);
        s.state = Slot::Waiting;
        ++m_submitted;
        m_changed.notify_all();
    }

    // Waits until every job submitted is consumed; rethrows the first failure.
    void finish()
    {
        std::unique_lock lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_stop || m_consumed == m_submitted; });
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    struct Slot {
        enum State { Free, Waiting, Working, Done } state = Free;
        std::optional<Job> job;
        Result result{};
        std::exception_ptr failure;
    };

    void workLoop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_stop || m_taken < m_submitted; });
            if (m_stop)
                return;
            Slot& s = m_slots[m_taken % m_slots.size()];
            ++m_taken;
            s.state = Slot::Working;
            lock.unlock();
            try {
                s.result = Result{};
                m_work(*s.job, s.result);
            } catch (...) {
                s.failure = std::current_exception();
            }
            lock.lock();
            s.state = Slot::Done;
            m_changed.notify_all();
        }
    }

    void consumeLoop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] {
                return m_stop || (m_consumed < m_submitted && m_slots[m_consumed % m_slots.size()].state == Slot::Done) ||
                       (m_closed && m_consumed == m_submitted);
            });
            if (m_stop || (m_closed && m_consumed == m_submitted))
                return;
            Slot& s = m_slots[m_consumed % m_slots.size()];
            lock.unlock();
            std::exception_ptr failure = s.failure;
            if (!failure) {
                try {
                    m_consume(s.result);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            lock.lock();
            s.job.reset();
            s.result = Result{};
            s.failure = nullptr;
            s.state = Slot::Free;
            if (failure) {
                m_failure = failure;
                m_stop = true;
                m_changed.notify_all();
                return;
            }
            ++m_consumed;
            m_changed.notify_all();
        }
    }

    Work m_work;
    Consume m_consume;
    std::vector<Slot> m_slots;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_submitted = 0, m_taken = 0, m_consumed = 0;
    bool m_closed = false, m_stop = false;
    std::exception_ptr m_failure;
};

// How many threads the exchange's conversions use beside the reading and writing one.
inline unsigned exchangeWorkers()
{
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n > 2 ? n - 2 : 1u, 1u, 16u);
}

} // namespace melodrion::exchange
