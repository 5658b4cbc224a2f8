#pragma once

#include "exchange/exchange.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A line on standard error that tells how far a long piece of work has come. It shows only when
// standard error is a terminal and only once the work has taken a second, and it is wiped when
// the work ends.
class ProgressLine {
public:
    // `what` names the work ("export"); `unit` what Progress counts ("entries", "bytes", "rows").
    ProgressLine(std::string what, std::string unit);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    melodrion::exchange::Progress& progress() { return m_progress; }

private:
    void run();

    std::string m_what, m_unit;
    melodrion::exchange::Progress m_progress;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
