#pragma once

#include "catalog_record.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace melodrion {

class RecordScanner;
struct RecordMapping;

constexpr const char* RecordFileName = "Melodrion.dat";

// The record file: entry n is the n-th block of 455 bytes. Opened for reading and writing and
// kept open while its window is loaded; every write goes straight to the file.
class RecordFile {
public:
    // Opens (creating when missing) the file for reading and writing.
    // Fails with FileNotFound / PathNotFound / General when it cannot be opened for writing.
    explicit RecordFile(const std::filesystem::path& path);
    // Opens an existing file for reading only, for the work that must never change or create it.
    // Fails with FileNotFound (PathNotFound when its folder is missing) or General, also when the
    // path names something other than a regular file.
    struct ReadOnly {};
    RecordFile(const std::filesystem::path& path, ReadOnly);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // The entry count of a file of `bytes` bytes: bytes / 455 rounded to the nearest whole
    // number, at least 1 unless `raiseZero` is false.
    static std::int32_t countFor(std::uint64_t bytes, bool raiseZero = true);

    std::uint64_t length() const;
    std::int32_t count() const { return countFor(length()); }

    // Reads entry n (n >= 1, else BadRecordNumber). What lies past the end reads as zero bytes.
    void read(std::int32_t n, CatalogRecord& record) const;
    // Writes entry n (n >= 1, else BadRecordNumber); past the end the file grows.
    // A short or failed write fails with a WriteFailure (DiskFull or General) naming the file and
    // the cause; an entry that would have grown the file leaves it at its old length.
    void write(std::int32_t n, const CatalogRecord& record);

    // Reads up to `count` bytes from byte `position` (fewer at the file's end); returns how many.
    std::size_t readBytes(std::uint64_t position, char* into, std::size_t count) const;

    int descriptor() const { return m_fd; }

    // Whether reads must see whole entries against another program writing in place: a file
    // opened for reading only, in a catalogue whose lock a program holds (a window may save at
    // any moment). Such reads are copies made under a shared lock of their bytes, which a save
    // locks for itself while it writes, so a read never takes half an entry being written.
    bool guardsReads() const;

private:
    friend class RecordScanner;
    std::size_t readPlain(std::uint64_t position, char* into, std::size_t count) const;
    std::filesystem::path m_path;
    int m_fd = -1;
    bool m_readOnly = false;
    // The threads of one file share its open file description, whose locks merge: one read
    // under a lock at a time keeps each thread's lock its own.
    mutable std::mutex m_guardedRead;
    // The scanners reading this file; each keeps the block it holds as read before a write.
    // Scanners may come and go on several threads at once.
    mutable std::vector<RecordScanner*> m_scanners;
    mutable std::mutex m_scannersLock;
    mutable std::shared_ptr<const RecordMapping> m_mapping; // the scanners' one mapping, under the lock
};

} // namespace melodrion
