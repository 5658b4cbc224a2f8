#pragma once
// The commands that write, for the tests that stop one at every step of the write layer in turn (a
// kill, a power cut) and then start the program again: each command with the catalogue it starts
// from and the sets of files it writes, and the fixture that runs it again and again from that
// same start and judges what the next start leaves.
#include "harness.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace melodrion::testing {

class WritingCommandTest;

struct WritingCommand {
    const char* name;
    std::function<void(WritingCommandTest&)> arrange;
    std::string command; // a scenario ("{dir}" stands for the working directory), or a shell command when `shell`
    bool shell;
    std::vector<std::vector<std::string>> sets; // each a set of files, by their names in the working directory
    bool pages;                                 // the result files, which take a search's pages one by one
};

void PrintTo(const WritingCommand& c, std::ostream* os);

// Every command that writes, in the desktop program, the sort program and melodrion-tool.
std::vector<WritingCommand> writingCommands();
// The program's first start beside the lists alone: the drive's folders made, the record file created.
WritingCommand firstStart();

// For INSTANTIATE_TEST_SUITE_P: the command's name.
struct WritingCommandName {
    std::string operator()(const ::testing::TestParamInfo<WritingCommand>& info) const { return info.param.name; }
};

class WritingCommandTest : public ScenarioTest, public ::testing::WithParamInterface<WritingCommand> {
public:
    using ScenarioTest::writeCatalog;
    using ScenarioTest::writeFile;
    void started();
    // A shell command in the working directory; its wait status.
    int shell(const std::string& command) const;

protected:
    using Snapshot = std::map<std::string, std::string>;

    // Arranges the command's catalogue, keeps a copy of it to start each run from, and notes each set.
    void arrange();
    // A whole run with `env`, its steps listed: the new sets, and the steps there are to stop at.
    std::vector<std::string> wholeRun(const std::string& env);
    // Runs the command with `env` before it; true when the fault ended it.
    bool runCommand(const std::string& env);
    // The working directory and the state folder as the command found them.
    void restorePristine();
    Snapshot snapshot(const std::vector<std::string>& set) const;
    // What the next start left: each set old or new; the result files both old, or both the same first
    // whole pages of the new; the record file whole entries; nothing left beside them.
    void expectWhole(const std::string& step);
    // What a fault must never leave once the program has started again.
    std::vector<std::string> leftOvers() const;
    void cleanUp();

    std::filesystem::path m_pristine;
    std::vector<Snapshot> m_before, m_after;
    bool m_wholeEntries = true; // the command's record file holds whole entries (a restored test set may not)
};

} // namespace melodrion::testing
