#pragma once

#include "file_set.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace melodrion {

// A folder of many files (a web site) that replaces an older version of itself whole. The new
// folder is prepared beside the old one (its name + ".part") and put in its place by one rename
// (an exchange of the two names where the file system has one), so that the folder at its name
// is at every instant wholly the old one or wholly the new one, whatever kills the program. Until
// the commit, and after any failure, the old folder stays as it was and the prepared one is
// removed. A folder is only ever replaced when it is empty or was written by a FolderSet (it holds
// the set's mark): a folder of the user's named by mistake is refused, not emptied. What a killed
// run left at the prepared name is removed by the next set for the same folder, when it bears the
// mark and no live run holds it, and by the next start of any of the programs through the set's
// record (kind D, in the state folder): it names the folder, its prepared and aside names and the
// folder they stand in, with the old and the new folder's device and inode, so that recovery
// finishes or undoes the set (finishOrUndoFolderSet) and removes only folders it proves the set's.
class FolderSet {
public:
    // The mark a FolderSet leaves in every folder it writes.
    static constexpr const char* MarkName = ".melodrion-folder";

    explicit FolderSet(const std::filesystem::path& target);
    ~FolderSet(); // whatever was prepared and not committed is removed
    FolderSet(const FolderSet&) = delete;
    FolderSet& operator=(const FolderSet&) = delete;

    // One file of the new folder, written through a buffer; every write is checked. A file that
    // comes out byte for byte as the old folder's file of the same name (and that file is the
    // user's own, with one name and the same permissions) is not written at all: the old file
    // itself takes the new folder's name. Re-exporting a site whose pieces mostly did not change
    // then writes, syncs and frees only the pieces that did, and a copy on a web host sees the
    // unchanged files with their old times.
    class File {
    public:
        void write(const char* bytes, std::size_t count);
        void write(std::string_view text) { write(text.data(), text.size()); }
        void close(); // flushes and closes, checked
        ~File();
        File(const File&) = delete;
        File& operator=(const File&) = delete;

    private:
        friend class FolderSet;
        File(int fd, std::filesystem::path name, std::filesystem::path prepared);
        void flush();
        bool matchesOld(const char* bytes, std::size_t count);
        void writeMatchedPart();
        bool takeOld();
        bool oldUnchanged() const;
        void letGoOfOld();
        int m_fd;
        std::filesystem::path m_name, m_prepared;
        std::string m_buffer;
        // The old folder's file while every byte so far is the same as its own: those bytes are
        // held back, not written (m_matched of them).
        int m_old = -1;
        std::filesystem::path m_oldPath;
        struct stat m_oldSeen {};
        off_t m_matched = 0;
        std::string m_oldBytes;
    };

    // Starts the file at `relative` (its folders must have been made). Close it before the commit.
    std::unique_ptr<File> open(const std::string& relative);
    // A whole file at once.
    void put(const std::string& relative, std::string_view content);
    void makeFolder(const std::string& relative);
    // Removes a file of the prepared folder again (a piece of work that is not part of the result).
    void remove(const std::string& relative);
    // Removes an empty folder of the prepared folder again.
    void removeFolder(const std::string& relative);
    // Where the new folder is prepared (for work files that are removed before the commit).
    const std::filesystem::path& prepared() const { return m_prepared; }
    const std::filesystem::path& target() const { return m_target; }

    // Puts everything on the disk, then the new folder in place of the old one, then removes the old.
    void commit();
    void abandon();

private:
    void forget(bool tidy);
    void closeOldFolder();
    std::filesystem::path m_target, m_prepared;
    std::unique_ptr<WriteRecord> m_record; // what the next start finishes or undoes after a kill
    bool m_keepRecord = false; // the old folder is still at a name the record names, to be put back
    std::vector<std::filesystem::path> m_folders; // made in the prepared folder, synced at the commit
    int m_oldFolder = -1; // the old folder, when it is one of ours whose files a new one may take
    int m_markFd = -1; // the prepared folder's mark, locked while this run owns it
    bool m_committed = false;
};

// A folder of a set as its record holds it: device, inode and the inode of its mark (0: none).
struct FolderIdentity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    ino_t mark = 0;
};

// The fields of a folder set's record: item N holds the folder, its prepared and its aside name
// (whole names from the root), the device and inode of the folder they stand in and the old
// folder's identity (exists, device, inode, mark); item I, once the prepared folder is made, its
// device, inode and mark.
constexpr std::size_t FolderSetNamed = 9;
constexpr std::size_t FolderSetMade = 3;

struct FolderSetRecord {
    std::filesystem::path target, prepared, aside;
    FolderIdentity old;
    std::optional<FolderIdentity> made;
};

// After a kill: when the new folder is at the folder's name, the old one (at the prepared or the
// aside name) is removed; otherwise the old one stays, or is renamed back from the aside name
// where the two renames of a file system without an exchange were cut between them, and the
// prepared folder is removed. A folder is renamed or removed only while it is the user's and the
// one the record names (device and inode, then its mark or nothing in it); before the prepared
// folder's identity was recorded, only a folder holding nothing but an unheld mark is removed.
void finishOrUndoFolderSet(const FolderSetRecord& record);

// Removes a folder and everything in it without following a link (a link is removed as a name).
// Returns false when something could not be removed.
bool removeTree(const std::filesystem::path& folder) noexcept;

} // namespace melodrion
