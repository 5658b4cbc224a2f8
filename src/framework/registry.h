#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace melodrion {

// Our own registry: a text file of sections named by key, each holding name=value lines, all
// under the local-machine root. Keys compare without regard to case, as the desktop registry's do:
//   [SOFTWARE\Microsoft\Shared Tools\MSINFO]
//   PATH=/usr/bin/melodrion-sysinfo
// The program reads it; the desktop program's first start adds the system-information tool.

// The key under which System Info finds its tool, in the value "PATH".
constexpr const char* MsInfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

std::optional<std::string> readRegistryFile(const std::filesystem::path& file, const std::string& key,
                                            const std::string& value);

// Where the desktop program keeps that file: registry.txt beside the drive root.
std::filesystem::path registryFileFor(const std::filesystem::path& driveRoot);

} // namespace melodrion
