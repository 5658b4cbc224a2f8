#pragma once

#include <filesystem>

namespace melodrion {

// Writes a file's new content beside it and only then puts it in place, so that a crash or a
// full disk leaves either the old file or the whole new one, never half of it.
class ReplaceBeside {
public:
    explicit ReplaceBeside(std::filesystem::path target);
    ~ReplaceBeside(); // an uncommitted new content is removed
    ReplaceBeside(const ReplaceBeside&) = delete;
    ReplaceBeside& operator=(const ReplaceBeside&) = delete;

    // Appends to the new content; a short write fails with DiskFull or General.
    void write(const char* bytes, std::size_t count);
    // Flushes the new content to the disk and renames it over the target.
    void commit();

private:
    std::filesystem::path m_target, m_temp;
    int m_fd = -1;
};

// Copies source over destination through ReplaceBeside. A missing source fails with FileNotFound
// (PathNotFound when its folder is missing too). A file copied onto itself is left as it is.
void copyFileSafely(const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace melodrion
