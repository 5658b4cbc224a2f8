/*
 * A thread of its own redraws the line from counters that the working code reaches through
 * progress(), and the destructor stops that thread and waits for it. The mutex guards only the
 * stop flag, as the counters are atomic.
 */
#include "progress_line.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

ProgressLine::ProgressLine(std::string what, std::string unit) : m_what(std::move(what)), m_unit(std::move(unit))
{
    if (::isatty(STDERR_FILENO))
        m_thread = std::thread([this] { run(); });
}

ProgressLine::~ProgressLine()
{
    if (!m_thread.joinable())
        return;
    {
        // Without the lock, the stop could fall between the thread's test of m_stop and its going
        // to sleep, and the wake-up would be lost.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ProgressLine::run()
{
    using namespace std::chrono_literals;
    std::unique_lock lock(m_mutex);
    if (m_wake.wait_for(lock, 1s, [this] { return m_stop; }))
        return;
    bool shown = false;
    do {
        const long long done = m_progress.done.load(std::memory_order_relaxed);
        const long long total = m_progress.total.load(std::memory_order_relaxed);
        // 50 of 200 shows 25%; without a total there is no division.
        if (total > 0)
            std::fprintf(stderr, "\r%s: %lld of %lld %s (%d%%)\033[K", m_what.c_str(), done, total, m_unit.c_str(),
                         static_cast<int>(done * 100 / total));
        else if (done > 0)
            std::fprintf(stderr, "\r%s: %lld %s\033[K", m_what.c_str(), done, m_unit.c_str());
        else
            std::fprintf(stderr, "\r%s ...\033[K", m_what.c_str());
        std::fflush(stderr);
        shown = true;
    } while (!m_wake.wait_for(lock, 200ms, [this] { return m_stop; }));
    if (shown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}
