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

// Every failure the program raises is a Failure, or one of the kinds below derived from it, each
// for one sort of fault:
//   WriteFailure (file_set.h)         a write that did not take place; the files are as they were
//   CatalogueBusy (catalogue_lock.h)  another program holds the catalogue's lock; nothing was written
//   LockFailure (catalogue_lock.h)    the catalogue's lock file cannot be used; nothing was written
//   NoSuchName                        a handler bound to a name its window lacks (a fault of the program)
//   UsageError                        a command asked for in a way that cannot work (an option, a column map)
//   exchange::ImportError (import.h)  rows to import that cannot be read; the catalogue is as it was
//   tools::SourceError (data_source.h) a fault in a readable source of the build's sample data
// A handler that treats a failure catches Failure and tests its condition; Application::deliver
// shows one that no handler treats and the program goes on. Two throws are not failures on
// purpose: ProgramEnded (application.h), which unwinds the handlers when the program ends, and the
// scripted driver's ScriptError (script_platform.h), which must pass every handler's catch of a
// Failure to end the scenario where it stands.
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

// A command asked for in a way that cannot work: an unknown option value, a column map naming no
// field, an output that is the record file itself. Told as a usage error, with its own exit status.
class UsageError : public Failure {
public:
    explicit UsageError(const std::string& what) : Failure(Condition::General, what) {}
};

// Maps an errno value from a failed system call to the condition a handler sees.
Condition conditionFromErrno(int err);

[[noreturn]] void throwErrno(const std::string& what, int err);

} // namespace melodrion
