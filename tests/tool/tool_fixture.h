#pragma once

#include "storage/catalog_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace melodrion::testing {

struct ToolRun {
    int status = -1;  // the exit status; 128 + n when killed by signal n
    std::string out, err;
};

// A working directory of each test's own, where melodrion-tool runs.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs "melodrion-tool ARGS" through bash in the working directory; `prefix` goes before it
    // (limits, traps). ARGS are put in as they stand, so quote what needs it.
    ToolRun tool(const std::string& args, const std::string& prefix = "");

    void writeFile(const std::string& name, const std::string& bytes);
    std::string readFile(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The names in the working directory, sorted.
    std::vector<std::string> names() const;
    std::filesystem::path path(const std::string& name) const { return m_dir / name; }

    std::filesystem::path m_dir;
};

// Code-page bytes of whole entries: each of the six texts (code page already) stored left-justified.
std::string entryBytes(const std::vector<std::string>& fields);
// The same from UTF-8 texts, converted as the desktop converts typed text.
std::string entryOf(const std::vector<std::string>& utf8Fields);

} // namespace melodrion::testing
