/*
 * Finds one value in a text file of bracketed sections in a single pass that stops at the first
 * match, and places that file next to the drive root.
 */
#include "registry.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace melodrion {
namespace {

std::string folded(std::string s)
{
    // tolower takes only unsigned char values and EOF, so a byte above 127 must not reach it as a
    // negative char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trimmed(const std::string& s)
{
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

std::optional<std::string> readRegistryFile(const std::filesystem::path& file, const std::string& key,
                                            const std::string& value)
{
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    const std::string wantKey = folded(key), wantValue = folded(value);
    bool inKey = false;
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // Every header sets the flag anew, so a section that appears twice is searched in both
            // places.
            inKey = folded(line.substr(1, line.size() - 2)) == wantKey;
            continue;
        }
        // Only the first equals sign splits the line: "PATH=/bin/x=1" gives "/bin/x=1".
        auto eq = line.find('=');
        if (inKey && eq != std::string::npos && folded(trimmed(line.substr(0, eq))) == wantValue)
            return trimmed(line.substr(eq + 1));
    }
    return std::nullopt;
}

std::filesystem::path registryFileFor(const std::filesystem::path& driveRoot)
{
    return driveRoot.parent_path() / "registry.txt";
}

} // namespace melodrion
