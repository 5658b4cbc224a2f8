#pragma once

#include "framework/catalogue_lock.h"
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

    // Takes the catalogue's lock for the windows, once: it is held from the first load until the
    // program ends, so that a window rebuilt after a back-up or a re-sort keeps it and no other
    // program writes in between. A CatalogueBusy names the program that holds it.
    void lockForWindow(const std::filesystem::path& folder);

private:
    std::unique_ptr<RecordFile> m_file;
    const void* m_holder = nullptr;
    // The catalogue's lock (framework/catalogue_lock.h), taken before the record file is first opened.
    std::unique_ptr<CatalogueLock> m_lock;
};

} // namespace melodrion
