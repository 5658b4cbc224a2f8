#pragma once

#include <stdexcept>
#include <string>

namespace melodrion {

// The numbered failure conditions that reach a handler. The numbers are the ones the program has
// always shown and that its handlers test; handlers name the ones they treat, everything else is a
// general error.
enum class Condition : int {
    // Any failure no handler treats by its number: shown to the user as it is.
    General = 0,
    // A row or column outside a fixed table (the multi window's page of eight rows).
    SubscriptOutOfRange = 9,
    // A value of the wrong kind where a number or a date was expected.
    TypeMismatch = 13,
    // A file that is not there: a lookup list, the record file, a picture, a job to start.
    FileNotFound = 53,
    // The disk, or the file size the system allows, is full: nothing more could be written.
    DiskFull = 61,
    // A read past the last line of a text file: an empty lookup list.
    InputPastEnd = 62,
    // An entry number outside the record file, or a record file whose length is no whole entries.
    BadRecordNumber = 63,
    // A folder on the way to a file is missing, or is not a folder.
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

// A handler bound to a control, menu item, list or timer that its window does not have: a
// misspelt name in the program itself, refused as the window is made.
class NoSuchName : public Failure {
public:
    explicit NoSuchName(const std::string& what) : Failure(Condition::General, what) {}
};

// Maps an errno value from a failed system call to the condition a handler sees.
Condition conditionFromErrno(int err);

[[noreturn]] void throwErrno(const std::string& what, int err);

} // namespace melodrion
