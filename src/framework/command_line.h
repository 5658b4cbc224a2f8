#pragma once

#include <optional>
#include <string>

namespace melodrion {

// The options every executable of ours answers alike. `usage` is the whole --help text.
// Returns the exit status when the program should end at once: 0 after --help or --version
// (printed on standard output), 2 after an option the program does not know (reported on
// standard error with a pointer to --help). Returns nothing for any other argument.
std::optional<int> commonOption(const std::string& program, const std::string& argument, const std::string& usage);

} // namespace melodrion
