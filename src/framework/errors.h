#pragma once

#include <stdexcept>
#include <string>

namespace melodrion {

// The numbered failure conditions that reach a handler. Handlers name the ones they treat;
// everything else is a general error.
enum class Condition : int {
    General = 0,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    FileNotFound = 53,
    DiskFull = 61,
    InputPastEnd = 62,
    BadRecordNumber = 63,
    PathNotFound = 76,
};

class Failure : public std::runtime_error {
public:
    Failure(Condition condition, const std::string& what)
        : std::runtime_error(what), m_condition(condition) {}

    Condition condition() const { return m_condition; }
    int number() const { return static_cast<int>(m_condition); }

private:
    Condition m_condition;
};

// Maps an errno value from a failed system call to the condition a handler sees.
Condition conditionFromErrno(int err);

[[noreturn]] void throwErrno(const std::string& what, int err);

} // namespace melodrion
