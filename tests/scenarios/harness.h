#pragma once

#include "storage/catalog_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace melodrion::testing {

// One catalogue entry as a test writes it: six UTF-8 texts, stored in the code page.
struct Entry {
    std::string identity, composer, title, orchestra, soloists, cover;
};

struct ScriptRun {
    int status = -1;
    std::string transcript;
    std::vector<std::string> lines;

    bool has(const std::string& line) const;
    // Lines starting with a prefix, in order.
    std::vector<std::string> starting(const std::string& prefix) const;
    // Index of the first line equal to `line` at or after `from`, or -1.
    int find(const std::string& line, int from = 0) const;
};

// A working directory of its own per test: the eight fixture lists, an optional catalogue and
// a drive root, with melodrion-script run inside it.
class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void writeCatalog(const std::vector<Entry>& entries);
    void writeFile(const std::string& name, const std::string& bytes);
    void removeFile(const std::string& name);
    std::string readFile(const std::string& name) const;
    CatalogRecord entry(int n) const;
    std::filesystem::path drive() const { return m_dir / "drive_c"; }
    std::filesystem::path coversDir() const { return drive() / "Program Files" / "Melodrion400" / "Covers"; }

    // Plays the scenario (UTF-8 text) and returns the exit status and transcript. A shell prefix
    // such as "ulimit -f 0 &&" sets limits for the run.
    ScriptRun run(const std::string& scenario, const std::string& shellPrefix = "");

    std::filesystem::path m_dir;
    std::filesystem::path m_state; // XDG_STATE_HOME of the runs
};

// How a test run by root runs the driver as the unprivileged user nobody, where permissions hold
// for it: the shell prefix, or none with the reason this machine cannot. Asked once per run with a
// harmless command (who am I, may I run the driver), never judged by what the program prints.
struct AsNobody {
    std::string prefix;
    std::string unavailable;
};
const AsNobody& asNobody();

// The plain caption of entry n of count.
std::string caption(int n, int count);
// A record built from an Entry, with the texts in the code page.
CatalogRecord record(const Entry& e);

} // namespace melodrion::testing
