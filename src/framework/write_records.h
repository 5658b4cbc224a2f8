#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace melodrion {

// A write that must survive a kill at any instant first leaves a small record of what it is about
// to do: the renames of a set, the lengths an append may be cut back to, the bytes an entry
// replaces. The record is written before the step it guards and removed when the write is done;
// a run holds a lock on each of its records. When any of the programs starts, before it reads a
// file, it finishes or undoes whatever a killed run's records tell (recoverInterruptedWrites).
//
// Records of writes to files in the catalogue folder are kept there, the others in the program's
// state folder, so that a catalogue taken elsewhere takes its records along.

// The folder of the catalogue the program works on; set once at start.
void setCatalogueFolder(const std::filesystem::path& folder);

// $XDG_STATE_HOME/melodrion, or ~/.local/state/melodrion (a relative XDG_STATE_HOME is ignored).
std::filesystem::path stateFolder();

// Finishes or undoes every write a killed run of any of the programs left, in the catalogue
// folder and the state folder. Records held by a live run are left to it. A record is acted on
// only when a run of this user could have left it: a file (not a link), the user's own, writable by
// nobody else, in a folder that is the user's own or sticky, no larger than a record can be, naming
// only whole names from the root, and beside a catalogue only files of that folder; every file is
// acted on only while it is still the one the record names. Any other is not acted on: the user's
// own is set aside (renamed ".melodrion-set-aside-..."), another's left, and each is told once on
// the standard error, naming the record and the reason.
void recoverInterruptedWrites();
// What the recoveries of this run told, in order.
std::vector<std::string> recoveryNotices();

// The catalogue's own files (the record file and the lookup lists). They are written under their
// own names only: an output that is one of them under another name (a link, a hard link) is
// refused by the write layer, with a WriteFailure that names both.
void guardCatalogueFiles(std::vector<std::filesystem::path> files);
// The guard for one output; does nothing for a name that is no guarded file.
void refuseCatalogueUnderAnotherName(const std::filesystem::path& named);

// One record, made with its first items and held (locked) until remove(). Its writes never fail:
// a record that no folder takes (a full disk, a file-size limit below its size) is dropped and the
// write it guards goes on without one, as safe against a failure, not against a kill. The one
// exception is a state folder that cannot be used at all (a file, a dangling link, unwritable):
// the first append or rewrite then throws a WriteFailure that says so, before anything is written.
class WriteRecord {
public:
    // `kind` is one letter: S a set of renames, A appends, W an entry written in place, D a folder
    // set (folder_set.h; kept in the state folder, as it names no file of a catalogue). The record
    // is kept beside `near` when that lies in the catalogue folder (and the folder is the user's own
    // or sticky), else in the state folder; an empty `near` means the state folder.
    WriteRecord(char kind, const std::filesystem::path& near);
    ~WriteRecord(); // an unremoved record stays for the next start to act on
    WriteRecord(const WriteRecord&) = delete;
    WriteRecord& operator=(const WriteRecord&) = delete;

    // Adds items at the end (one write).
    void append(std::string_view items);
    // Writes the whole record anew from its start; a shorter one is cut to its length.
    void rewrite(std::string_view whole);
    // The record reaches the disk (its name did when it was made, unless made lazily).
    void sync();
    // Made lazily, the record is written and named as usual but reaches the disk only at durable():
    // for a write whose first bytes come later (a search's result files), whose start must not
    // wait for the disk. Called before the record is first written.
    void makeLazy() { m_lazy = true; }
    // A lazily made record and its name reach the disk now, if they have not yet.
    void durable();
    // Its bytes reach the disk, not its times: for a record rewritten before every write it guards.
    void syncData();
    // Whether the record may name `file`: one beside the catalogue names only files of its folder.
    bool takes(const std::filesystem::path& file) const;
    void remove();
    const std::filesystem::path& path() const { return m_path; }

private:
    bool start(const std::string& bytes);
    void writeAt(const std::string& bytes, off_t at);
    void drop();
    char m_kind;
    std::vector<std::filesystem::path> m_folders;
    std::size_t m_next = 0;
    std::filesystem::path m_beside; // the folder of the file the record is near, the last resort
    std::filesystem::path m_path;
    std::string m_header;
    int m_fd = -1;
    off_t m_end = 0;
    bool m_failed = false;
    bool m_lazy = false;
    bool m_unsynced = false; // made lazily and not yet on the disk
};

// The fields of record items: each as its length, a colon and its bytes, items ending in a line end.
void putField(std::string& item, std::string_view field);
void putNumber(std::string& item, long long n);
// A number in 20 digits, so that a record rewritten with other numbers keeps its size.
void putFixedNumber(std::string& item, long long n);

// What identifies a file's version: a version changed since is never overwritten by recovery.
struct FileVersion {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;

    static FileVersion of(const std::filesystem::path& path); // by lstat
    static FileVersion ofOpen(int fd);
    bool sameFile(const FileVersion& other) const
    {
        return exists && other.exists && dev == other.dev && ino == other.ino;
    }
    bool operator==(const FileVersion& o) const
    {
        return exists == o.exists && (!exists || (sameFile(o) && size == o.size && mtimeNs == o.mtimeNs));
    }
};
void putVersion(std::string& item, const FileVersion& v);

} // namespace melodrion
