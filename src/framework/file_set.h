#pragma once

#include "errors.h"
#include "write_records.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace melodrion {

// Every write of the program goes through this layer, so that one rule holds everywhere: a write
// is done only when every file it touched is complete, flushed and in place; otherwise the files are
// as they were before and the failure names the file and the system's reason.

// A write that failed, on the file it names, for the system's reason (strerror of the errno).
class WriteFailure : public Failure {
public:
    // `doing`, when given, opens the message (for example "Opus Number 4 could not be saved").
    WriteFailure(std::filesystem::path file, int err, const std::string& doing = "");
    // A write the program refuses, for the reason it gives.
    WriteFailure(std::filesystem::path file, const std::string& reason);

    const std::filesystem::path& file() const { return m_file; }
    const std::string& reason() const { return m_reason; }
    int error() const { return m_err; }

private:
    std::filesystem::path m_file;
    std::string m_reason;
    int m_err;
};

// The text the windows show for a failed write: the file, a colon, the reason.
std::string describe(const WriteFailure& failure);

// A buffered output to one file of a FileSet or an AppendSet. Large buffered writes: a command
// formats its lines straight into the buffer (room/advance) and the system sees few big writes.
class OutputFile {
public:
    static constexpr std::size_t BufferSize = 256 * 1024;

    void write(const char* bytes, std::size_t count);
    void write(std::string_view text) { write(text.data(), text.size()); }
    void put(char c)
    {
        if (m_held == m_capacity)
            flush();
        m_buffer[m_held++] = c;
    }
    // A place for up to `count` bytes (count <= BufferSize) in the buffer; advance() says how many were used.
    char* room(std::size_t count)
    {
        if (m_capacity - m_held < count)
            flush();
        return m_buffer.get() + m_held;
    }
    void advance(std::size_t used) { m_held += used; }
    // Hands what is buffered to the system; fails with a WriteFailure naming the final file.
    void flush();
    // Appends the rest of an open file, copied by the system itself where it can (no trip through
    // our memory), else through the buffer. A failed read fails as a Failure naming `source`.
    void copyFrom(int fd, const std::filesystem::path& source);

    const std::filesystem::path& target() const { return m_target; }
    // Where a FileSet prepares the file, for a writer that can only be given a file's name (what it
    // writes there is synced and put in place by the set's commit like the rest); empty for appends.
    const std::filesystem::path& prepared() const { return m_temporary; }
    // For a large prepared file that nothing reads soon after: its pages are let go as soon as they
    // are on the disk, so that writing it reuses the same few megabytes of memory instead of taking
    // as much fresh memory as the file is long (fresh memory costs more than the disk's writes on
    // some machines). The file is then not in the page cache once written.
    void letGoOfWrittenPages() { m_letGo = true; }

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

private:
    friend class FileSet;
    friend class AppendSet;
    OutputFile(std::filesystem::path target, std::size_t capacity);
    void closeChecked(); // fsync and close; throws on either failing
    void writeOut(const char* bytes, std::size_t count); // every byte to the system, or a WriteFailure

    std::filesystem::path m_target; // the name the user knows
    std::filesystem::path m_temporary; // where a FileSet prepares it; empty for appends
    int m_fd = -1;
    int m_lockFd = -1; // prepared files: holds the run's lock from the close until the file is in place
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0, m_held = 0;
    off_t m_kept = 0;      // appends: the length the file had before this set's uncommitted bytes
    off_t m_synced = 0;    // appends: the length as last synced (what the file held before counts as synced)
    off_t m_written = 0, m_handed = 0; // bytes written, and those handed to the disk early
    off_t m_letGoTo = 0;    // prepared files: the bytes whose pages were let go
    bool m_letGo = false;
    bool m_created = false; // appends: the file did not exist before
    bool m_folderPending = false; // appends: its name perhaps not yet lasting in its folder
    FileVersion m_version;  // prepared files: the complete file; appends: the file itself
    std::string m_recordItem; // appends: the file's item of the set's record, up to its length
    std::function<void()> m_beforeData; // appends: run before the file's first bytes are written
};

// A set of files that replace their old versions together. Each file is prepared beside its final
// name (same folder, name + ".part") and renamed into place only when every file of the set is
// complete; until then, and after any failure, every old file stays as it was and nothing prepared
// is left behind. A prepared file is always a new file, made without following a link and without
// waiting: whatever stands at its name and is not held by a live run (a run holds a lock on its
// own) is removed first, a folder there is a failure. Before the renames a commit record naming
// them is written and synced, so that a run killed at any instant is finished (record complete) or
// undone (prepared files removed) at the next start of any of the programs. Something that is not
// a file standing where a file should go (a folder, a named pipe, a device) is a failure and left
// as it is. A replaced file keeps its old permission bits.
class FileSet {
public:
    // A target that is a link: followed to the file it leads to, except another user's link in a
    // folder others may write (replaced); with StayInFolder, a link leading out of the target's
    // folder is replaced as well (a back-up or restore never writes outside its folder).
    enum class Links { Follow, StayInFolder };

    FileSet() = default;
    ~FileSet(); // whatever was prepared and not committed is removed
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    // Starts the new content of `target`. Fails with a WriteFailure when it cannot be prepared.
    OutputFile& add(const std::filesystem::path& target, std::size_t bufferSize = OutputFile::BufferSize,
                    Links links = Links::Follow);
    // Flushes, syncs and closes every prepared file, then puts all of them in place. On a failure
    // the set is undone: prepared files are removed and the files already renamed get their old
    // content back.
    void commit();
    // Removes everything prepared; the old files stay.
    void abandon();

private:
    std::vector<std::unique_ptr<OutputFile>> m_files;
    std::unique_ptr<WriteRecord> m_record;
    std::string m_items; // the record's items so far, for a record that has to move
    bool m_committing = false, m_undoing = false;
};

// Appends to one or more files, all or nothing: commit() writes everything appended since the last
// commit and syncs it; when any file cannot take its part, every file of the set is cut back to its
// length at the last commit (a file the set created is removed again). Dropping the set without a
// commit cuts back the same way, and so does the next start after a kill: a record holds the
// lengths of the last commit. Only a file is appended to: a named pipe or a device at the name is
// a failure (never waited for).
class AppendSet {
public:
    AppendSet() = default;
    ~AppendSet();
    AppendSet(const AppendSet&) = delete;
    AppendSet& operator=(const AppendSet&) = delete;

    // Opens `target` for appending, creating it when missing.
    OutputFile& add(const std::filesystem::path& target, std::size_t bufferSize = OutputFile::BufferSize);
    void commit();
    // For a command that appends piece after piece through one open set: as commit(), each piece
    // on the disk (with the lengths a kill cuts back to) before the command goes on, so that a
    // piece once shown survives a power cut; close() ends the set.
    void settle();
    // Commits, then closes every file.
    void close();

private:
    void cutBack() noexcept;
    void commitParts(bool sync, bool keepRecord = true);
    void writeRecord();
    std::vector<std::unique_ptr<OutputFile>> m_files;
    std::unique_ptr<WriteRecord> m_record;
};

// Removes files that belong together (the two result files), so that a kill between the removals
// leaves none of them with content after the next start: `remove` is called for each, under a
// record that cuts a file not yet removed to nothing.
void removeTogether(const std::vector<std::filesystem::path>& files,
                    const std::function<void(const std::filesystem::path&)>& remove);

// Hands every byte to the system through the write seam, a short write written on, or fails with a
// WriteFailure naming `file` (a write that takes nothing fails as a full disk).
void writeEvery(int fd, const char* bytes, std::size_t count, const std::filesystem::path& file);

// Writes `count` bytes at `position` of an open file, all or nothing: a file that grew and then
// failed is cut back to its old length, and a kill in the middle is undone at the next start.
// `file` names the file in the failure.
void writeWholeAt(int fd, off_t position, const char* bytes, std::size_t count, const std::filesystem::path& file,
                  const std::string& doing = "");

// One file replaced through a FileSet of one: the old content stays until commit() succeeds.
class ReplaceBeside {
public:
    explicit ReplaceBeside(const std::filesystem::path& target) : m_out(m_set.add(target)) {}
    void write(const char* bytes, std::size_t count) { m_out.write(bytes, count); }
    OutputFile& output() { return m_out; }
    void commit() { m_set.commit(); }

private:
    FileSet m_set;
    OutputFile& m_out;
};

} // namespace melodrion
