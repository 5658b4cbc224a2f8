#pragma once

namespace melodrion {

// The folders every catalogue's program files and covers are named by, as the windows, the
// result files and the cover keys spell them (mapped to the host by PathMap).
constexpr const char* InstallDir = "C:\\Program Files\\Melodrion400";
constexpr const char* CoversDir = "C:\\Program Files\\Melodrion400\\Covers";

} // namespace melodrion
