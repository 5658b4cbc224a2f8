#pragma once

namespace melodrion {

// The version every executable reports with --version; the package carries the same number.
// It comes from the build, which takes it from the project's version.
constexpr const char* VersionText = MELODRION_VERSION;

} // namespace melodrion
