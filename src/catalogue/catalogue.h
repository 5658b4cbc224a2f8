#pragma once

#include "storage/record_file.h"

#include <filesystem>
#include <memory>

namespace melodrion {

// One catalogue on disk as the windows work on it: its record file, opened by the window that shows
// it and closed as that window goes, and its lookup lists (LookupListFiles, catalogue_folder.h). One
// window at a time holds the file open: the record window is unloaded before the multi window loads,
// and the multi window before the record window comes back.
class Catalogue {
public:
    Catalogue();
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Opens the record file afresh, closing the one held before.
    RecordFile& open(const std::filesystem::path& recordFile);
    void close();
    bool isOpen() const { return m_file != nullptr; }
    // The open record file; a Failure when none is open.
    RecordFile& file();

private:
    // A write lock shared with other programs belongs beside the file it guards: taken here as the
    // record file opens, let go as it closes, so that whoever holds the file holds the lock.
    std::unique_ptr<RecordFile> m_file;
};

} // namespace melodrion
