#pragma once

#include "framework/errors.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace melodrion::tool {

constexpr int ExitFailed = 1; // a failed check, a failed read or write
constexpr int ExitUsage = 2;

// A command asked for in a way that cannot work is a UsageError (framework/errors.h), told with
// ExitUsage.

// What the command line asked for.
struct Request {
    std::string file = "Melodrion.dat";
    bool json = false;
    std::string mediaFilter;
    std::string format;
    // export: a text each of the six fields must hold, by field
    std::optional<std::string> identity, composer, title, orchestra, soloists, cover;
    std::optional<std::string> columns, from, delimiter, encoding, key;
    std::string output;
    std::optional<std::string> covers, siteTitle; // export --format html
    bool bom = false;
    std::string input;
    bool replace = false, dryRun = false, strict = false, allowEmpty = false, skipDuplicates = false;
    bool tsvEscapes = false;
    std::string sortBy;
    std::string statsBy;
};

int runInfo(const Request& r);
int runExport(const Request& r);
int runImport(const Request& r);
int runCheck(const Request& r);
int runSort(const Request& r);
int runStats(const Request& r);

} // namespace melodrion::tool
