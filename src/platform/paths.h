#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace melodrion {

// Maps the program's own paths onto the host. Drive-letter paths ("C:\Program Files\...") lie
// under a drive root; bare names ("Melodrion.dat") are relative to the working directory.
class PathMap {
public:
    explicit PathMap(std::filesystem::path driveRoot);

    // The drive root the desktop program uses by default: $XDG_DATA_HOME/melodrion/drive_c,
    // or ~/.local/share/melodrion/drive_c.
    static std::filesystem::path defaultDriveRoot();

    const std::filesystem::path& driveRoot() const { return m_driveRoot; }

    // The host path of a program path. Backslashes separate folders; "C:\" or "c:\" starts at
    // the drive root; anything else is relative to the working directory.
    std::filesystem::path host(std::string_view programPath) const;

private:
    std::filesystem::path m_driveRoot;
};

} // namespace melodrion
