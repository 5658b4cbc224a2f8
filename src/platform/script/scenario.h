#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace melodrion {

class Application;
class ScriptPlatform;

// Splits one scenario line into words; a word in double quotes may hold blanks and the escapes
// \" \\ \r \n \t. nullopt for an unterminated quote.
std::optional<std::vector<std::string>> splitScenarioLine(const std::string& line);

// Plays a scenario against a started program. Returns the exit status: 0 when the scenario ran
// to its last line, 3 when it could not go on (after writing an error line).
int runScenario(std::istream& scenario, Application& app, ScriptPlatform& platform);

} // namespace melodrion
