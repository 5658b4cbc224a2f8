/*
 * Answers --help, -h and --version with text and an exit code, and refuses other dashed arguments
 * with 2. An empty result leaves the argument, a lone "-" included, to the caller.
 */
#include "command_line.h"

#include "version.h"

#include <iostream>

namespace melodrion {

std::optional<int> commonOption(const std::string& program, const std::string& argument, const std::string& usage)
{
    if (argument == "--help" || argument == "-h") {
        std::cout << usage;
        // Flushed before the test, so a failed write gives 1.
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    if (argument == "--version") {
        std::cout << program << " (Melodrion) " << VersionText << "\n";
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    if (argument.size() > 1 && argument[0] == '-') {
        std::cerr << program << ": unknown option " << argument << "\nTry '" << program << " --help'.\n";
        return 2;
    }
    return std::nullopt;
}

} // namespace melodrion
