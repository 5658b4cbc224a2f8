#pragma once

#include "storage/record_file.h"

#include <filesystem>
#include <memory>

namespace melodrion {

// One catalogue on disk as the windows work on it: its record file, opened by the window that shows
// it and closed as that window goes, and its lookup lists (LookupListFiles, catalogue_folder.h). One
// window at a time holds the file open (the record window is unloaded before the multi window loads,
// and the multi window before the record window comes back); the holder is named, so that one
// window never reads through, or closes, the file another opened.
class Catalogue {
public:
    Catalogue();
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Opens the record file afresh for `holder`, closing the one held before.
    RecordFile& open(const std::filesystem::path& recordFile, const void* holder);
    // Closes the record file when `holder` holds it.
    void close(const void* holder);
    bool heldBy(const void* holder) const { return m_file && m_holder == holder; }
    // The record file `holder` holds open; a Failure when it holds none.
    RecordFile& file(const void* holder);

private:
    // A write lock shared with other programs belongs beside the file it guards: taken here as the
    // record file opens, let go as it closes, so that whoever holds the file holds the lock.
    std::unique_ptr<RecordFile> m_file;
    const void* m_holder = nullptr;
};

} // namespace melodrion
