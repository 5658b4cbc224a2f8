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
    // or ~/.local/share/melodrion/drive_c. A relative XDG_DATA_HOME is ignored, as the XDG base
    // directory rules ask: it would put the drive root wherever the program happens to start.
    static std::filesystem::path defaultDriveRoot();

    const std::filesystem::path& driveRoot() const { return m_driveRoot; }

    // The folder of the starter files the program was installed with (empty when unknown); files
    // such as the help file are looked for there when the catalogue folder lacks them.
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    void setDataDir(std::filesystem::path dir) { m_dataDir = std::move(dir); }

    // The host path of a program path. Backslashes separate folders; "C:\" or "c:\" starts at
    // the drive root; anything else is relative to the working directory.
    std::filesystem::path host(std::string_view programPath) const;

private:
    std::filesystem::path m_driveRoot;
    std::filesystem::path m_dataDir;
};

} // namespace melodrion
