#pragma once

#include "errors.h"

#include <filesystem>
#include <memory>
#include <string>

namespace melodrion {

// One writer at a time for each catalogue. Whoever writes the record file or a lookup list holds
// the catalogue's lock, an open file description lock on "Melodrion.lock" in the catalogue
// folder: a window for as long as it shows the catalogue, a program that writes for its whole
// run. The system lets go of it when the holder ends, however it ends, so a killed holder never
// blocks the catalogue. Beside the lock the file holds a line naming the holder (its process id
// and program), which whoever finds the lock taken is told.
//
// Whoever takes the lock settles first what a killed run left unfinished
// (recoverInterruptedWrites), so a record left by a writer that died is acted on before anyone
// writes again, and never after another writer has written over the same bytes.

// Why the lock is held, as the holder line tells it.
enum class CatalogueUse {
    Window,  // a window shows the catalogue and may save at any moment
    Writing, // a program rewrites or adds to the catalogue (sort, re-sort, import, restore)
};

// Who holds a catalogue's lock, as its holder line says.
struct LockHolder {
    long pid = 0;         // 0 when the line could not be read
    std::string program;  // the holder's program name
    CatalogueUse use = CatalogueUse::Writing;

    // "melodrion-script (process 1234), which shows it in a window"
    std::string described() const;
};

// The lock is held by another program: `holder` says which.
class CatalogueBusy : public Failure {
public:
    CatalogueBusy(const std::filesystem::path& folder, LockHolder holder);
    const LockHolder& holder() const { return m_holder; }
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    LockHolder m_holder;
};

// The lock file cannot be used: something other than a plain file stands at its name, or this
// user may not open it. Nothing is written without the lock.
class LockFailure : public Failure {
public:
    explicit LockFailure(const std::string& what) : Failure(Condition::General, what) {}
};

constexpr const char* CatalogueLockName = "Melodrion.lock";

class CatalogueLock {
public:
    // Takes the lock of the catalogue in `folder` for `use` and settles what killed runs left
    // there. Throws CatalogueBusy when another program holds it, or a Failure when the lock file
    // cannot be opened as a plain file of this folder (a link, a folder, a named pipe in its
    // place, another user's file this user may not write). The holder line names this
    // program by its own name. In a folder where no file can be made (a read-only disk) and none is there, there is
    // no lock to take: the lock returned holds nothing, as no other program can take it either.
    //
    // A program started by the window as its own job (the re-sort job) finds the lock handed to
    // it (handToJob) and holds it with the window, without waiting or being refused.
    static std::unique_ptr<CatalogueLock> take(const std::filesystem::path& folder, CatalogueUse use);

    // Lets go of the lock and removes its file (a handed lock stays with the window it came from).
    // A holder that is killed leaves the file, with its line, to the next holder.
    ~CatalogueLock();
    CatalogueLock(const CatalogueLock&) = delete;
    CatalogueLock& operator=(const CatalogueLock&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }
    // Whether this is the lock of the catalogue in `folder` (the same lock file).
    bool covers(const std::filesystem::path& folder) const;

    // The next job the program starts and waits for holds the lock with it: the lock's file is
    // left open across its start and named in MELODRION_CATALOGUE_LOCK. takeBackFromJob ends that.
    void handToJob();
    // Taking it back settles what the job left if it was killed, before the window reads again.
    void takeBackFromJob();

    // Whether any program holds the lock of the catalogue in `folder` (this one too, through a
    // lock taken elsewhere in it). Asks, takes nothing.
    static bool takenIn(const std::filesystem::path& folder);

    // The lock this program holds for its own catalogue, if any: the first one taken and still
    // held (a restore into another folder holds that folder's too, for a while).
    static CatalogueLock* held();

private:
    CatalogueLock(std::filesystem::path folder, int fd, bool handed);
    std::filesystem::path m_folder;
    int m_fd = -1;
    bool m_handed = false; // inherited from the window that started this program
};

} // namespace melodrion
