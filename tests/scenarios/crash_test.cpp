// Every command that writes, killed at every step of the write layer in turn (each write, sync,
// rename, link, unlink, cut, creation of a file or a folder and record write: the layer's fault seam stops the program there as
// SIGKILL would), then started again: after that start every set of files is wholly old or wholly
// new, the two result files hold the same whole pages, the record file only whole entries, and
// nothing is left beside them (no prepared file, no old version, no record).
#include "harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace melodrion::testing;
namespace fs = std::filesystem;

namespace {

const std::string Dir = "drive_c/Program Files/Melodrion400/";
const char* const SetFiles[] = {"Backup.txt",     "Composers.txt",  "Conductors.txt", "Orchestras.txt",
                                "Title.txt",      "AKSoloists.txt", "LZSoloists.txt", "Vocal.txt",
                                "Labels.txt",     "Melodrion.dat"};

std::vector<Entry> works(int n, const std::string& composer)
{
    std::vector<Entry> e;
    for (int i = n; i >= 1; --i)
        e.push_back({"CD " + std::to_string(i), composer + " " + std::to_string(i % 7), "Symphony " + std::to_string(i),
                     "BPO", "Solo", "DG"});
    return e;
}

class Crashes;

struct Crash {
    const char* name;
    std::function<void(Crashes&)> arrange;
    std::string command; // a scenario, or a shell command when `shell`
    bool shell;
    std::vector<std::vector<std::string>> sets; // each a set of files, by their names in the working directory
    bool pages;                                 // the result files, which take a search's pages one by one
};

void PrintTo(const Crash& c, std::ostream* os) { *os << c.name; }

class Crashes : public ScenarioTest, public ::testing::WithParamInterface<Crash> {
public:
    using ScenarioTest::writeCatalog;
    using ScenarioTest::writeFile;
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    void started() { ASSERT_EQ(run("").status, 0); }
    // A shell command in the working directory; its wait status.
    int shell(const std::string& command) const
    {
        return std::system(("cd '" + m_dir.string() + "' && " + command + " >/dev/null 2>&1").c_str());
    }

protected:
    // Runs the command; `env` before it. True when it was killed.
    bool runCommand(const std::string& env)
    {
        const Crash& c = GetParam();
        // The command replaces the shell, whose note of a killed child would only fill the log.
        if (c.shell) {
            const int status = shell("exec env " + env + " " + c.command);
            return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 137);
        }
        std::string scenario = c.command;
        for (std::size_t at; (at = scenario.find("{dir}")) != std::string::npos;)
            scenario.replace(at, 5, m_dir.string());
        const int status = run(scenario, "exec env " + env).status;
        return status == -1 || status == 137;
    }
    void restorePristine()
    {
        for (const auto& e : fs::directory_iterator(m_dir))
            fs::remove_all(e.path());
        fs::copy(m_pristine, m_dir, fs::copy_options::recursive);
    }
    std::map<std::string, std::string> snapshot(const std::vector<std::string>& set) const
    {
        std::map<std::string, std::string> s;
        for (const auto& f : set)
            s[f] = fs::exists(m_dir / f) ? readFile(f) : "<none>";
        return s;
    }
    // What a kill must never leave once the program has started again.
    std::vector<std::string> leftOvers() const
    {
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(m_dir)) {
            const std::string n = e.path().filename().string();
            if (n.find(".part") != std::string::npos || n.find(".prev") != std::string::npos ||
                n.find(".melodrion-") != std::string::npos)
                left.push_back(fs::relative(e.path(), m_dir).string());
        }
        for (const auto& e : fs::directory_iterator(m_state / "melodrion"))
            left.push_back(e.path().string());
        return left;
    }
    static std::size_t lines(const std::string& s)
    {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = s.find("\r\n", at)) != std::string::npos; at += 2)
            ++n;
        return n;
    }
    fs::path m_pristine;
};

TEST_P(Crashes, EveryStepKilledLeavesEachSetWhole)
{
    const Crash& c = GetParam();
    c.arrange(*this);
    m_pristine = m_dir.string() + "-pristine";
    fs::remove_all(m_pristine);
    fs::copy(m_dir, m_pristine, fs::copy_options::recursive);
    std::vector<std::map<std::string, std::string>> before, after;
    for (const auto& set : c.sets)
        before.push_back(snapshot(set));

    // A whole run, its steps listed: the new sets, and how many steps there are to kill at.
    const fs::path log = m_state / "steps.log";
    ASSERT_FALSE(runCommand("MELODRION_WRITE_STEPS='" + log.string() + "'"));
    for (const auto& set : c.sets)
        after.push_back(snapshot(set));
    std::ifstream in(log);
    std::vector<std::string> steps;
    for (std::string l; std::getline(in, l);)
        steps.push_back(l);
    fs::remove(log);
    ASSERT_GE(steps.size(), 3u);
    for (std::size_t i = 0; i < c.sets.size(); ++i)
        ASSERT_NE(before[i], after[i]) << "the command changed nothing";
    RecordProperty("steps", static_cast<int>(steps.size()));
    std::printf("%s: %zu write steps\n", c.name, steps.size());

    for (std::size_t at = 1; at <= steps.size(); ++at) {
        restorePristine();
        const std::string step = "killed before step " + steps[at - 1];
        ASSERT_TRUE(runCommand("MELODRION_WRITE_FAULT=kill:" + std::to_string(at))) << step;
        ASSERT_EQ(run("").status, 0) << step; // the next start
        for (std::size_t i = 0; i < c.sets.size(); ++i) {
            const auto now = snapshot(c.sets[i]);
            if (!c.pages) {
                EXPECT_TRUE(now == before[i] || now == after[i]) << step;
                continue;
            }
            // The result files: both as they were, or both with the same first whole pages of the new ones.
            if (now == before[i])
                continue;
            const std::string& longNow = now.at(Dir + "MySearch.doc");
            const std::string& shortNow = now.at(Dir + "SearchShort.doc");
            const std::string l = longNow == "<none>" ? "" : longNow, s = shortNow == "<none>" ? "" : shortNow;
            EXPECT_EQ(after[i].at(Dir + "MySearch.doc").compare(0, l.size(), l), 0) << step;
            EXPECT_EQ(after[i].at(Dir + "SearchShort.doc").compare(0, s.size(), s), 0) << step;
            EXPECT_EQ(lines(l) % 8, 0u) << step;
            EXPECT_EQ(lines(l), lines(s)) << step;
            EXPECT_TRUE(l.empty() || l.substr(l.size() - 2) == "\r\n") << step;
            EXPECT_TRUE(s.empty() || s.substr(s.size() - 2) == "\r\n") << step;
        }
        EXPECT_EQ(leftOvers(), std::vector<std::string>{}) << step;
        if (HasFailure())
            break;
    }
    fs::remove_all(m_pristine);
}

void catalogueWithExports(Crashes& t)
{
    t.writeCatalog(works(30, "Brahms"));
    t.started();
    for (const char* f : {"Collection.doc", "ShortCollect.doc", "IdCollection.doc", "IdShortCollect.doc"})
        t.writeFile(Dir + f, std::string("old ") + f + "\r\n");
}

void catalogueWithResults(Crashes& t)
{
    t.writeCatalog(works(20, "Brahms"));
    t.started();
    t.writeFile(Dir + "MySearch.doc", "an earlier search, long\r\n");
    t.writeFile(Dir + "SearchShort.doc", "an earlier search, short\r\n");
}

void catalogueAndBackUpSet(Crashes& t)
{
    t.writeCatalog(works(30, "Brahms"));
    t.writeFile("Backup.txt", "marker");
    for (const char* f : SetFiles)
        t.writeFile(std::string("set/") + f, std::string("set's ") + f);
}

void toolCatalogue(Crashes& t)
{
    t.writeCatalog(works(12, "Haydn"));
    ASSERT_EQ(t.shell(std::string("'") + MELODRION_TOOL_EXE + "' export -o rows.csv Melodrion.dat"), 0);
    t.writeCatalog(works(25, "Brahms"));
    t.writeFile("out.csv", "an old export\r\n");
}

std::vector<std::string> inDir(std::initializer_list<const char*> names)
{
    std::vector<std::string> v;
    for (const char* n : names)
        v.push_back(Dir + n);
    return v;
}

std::vector<std::string> backUpSet(const std::string& folder)
{
    std::vector<std::string> v;
    for (const char* f : SetFiles)
        v.push_back(folder + f);
    return v;
}

const std::string Tool = std::string("'") + MELODRION_TOOL_EXE + "'";

INSTANTIATE_TEST_SUITE_P(
    Commands, Crashes,
    ::testing::Values(
        Crash{"ExportByComposer", catalogueWithExports, "click cmdMulti\npress OK\ntype \"\"\nkey Ctrl+C\n", false,
              {inDir({"Collection.doc", "ShortCollect.doc"})}, false},
        Crash{"ExportByIdentity", catalogueWithExports, "click cmdMulti\npress OK\ntype \"\"\nkey Ctrl+I\n", false,
              {inDir({"IdCollection.doc", "IdShortCollect.doc"})}, false},
        Crash{"ResultPages", catalogueWithResults,
              "click cmdMulti\ntype \"Brahms\"\npress No\npress No\npress No\nkey F6\n", false,
              {inDir({"MySearch.doc", "SearchShort.doc"})}, true},
        Crash{"SaveShown", catalogueWithResults, "click cmdMulti\ntype \"Brahms\"\npress Cancel\nkey F6\nkey Ctrl+S\n",
              false, {inDir({"MySearch.doc", "SearchShort.doc"})}, true},
        Crash{"ListAdd", [](Crashes& t) { t.writeCatalog(works(3, "Brahms")); },
              "set Combo1 \"Dvořák\"\nclick Command1\n", false, {{"Composers.txt"}}, false},
        // The first start beside the lists alone: the folders of the drive made, the empty record file created.
        Crash{"FirstStart", [](Crashes&) {}, "", false, {{"Melodrion.dat"}}, false},
        Crash{"NewEntry", [](Crashes& t) { t.writeCatalog(works(3, "Brahms")); }, "key F12\n", false,
              {{"Melodrion.dat"}}, false},
        Crash{"SaveEntry", [](Crashes& t) { t.writeCatalog(works(3, "Brahms")); }, "set txtOno \"Mahler\"\nkey F3\n",
              false, {{"Melodrion.dat"}}, false},
        Crash{"BackUp", catalogueAndBackUpSet, "press Yes\nfile \"{dir}/set/Backup.txt\"\nclick mnuBackUp\nwait 1\n",
              false, {backUpSet("set/")}, false},
        Crash{"Restore", catalogueAndBackUpSet,
              "press No\nfile \"{dir}/set/Backup.txt\"\nfile \"{dir}/Backup.txt\"\nclick mnuBackUp\nwait 1\n", false,
              {backUpSet("")}, false},
        Crash{"SortProgram", [](Crashes& t) { t.writeCatalog(works(25, "Brahms")); },
              std::string("'") + MELODRION_RESORT_EXE + "' --by composer Melodrion.dat", true, {{"Melodrion.dat"}},
              false},
        Crash{"ToolImport", toolCatalogue, Tool + " import rows.csv Melodrion.dat", true, {{"Melodrion.dat"}}, false},
        Crash{"ToolExport", toolCatalogue, Tool + " export -o out.csv Melodrion.dat", true, {{"out.csv"}}, false},
        Crash{"ToolSort", toolCatalogue, Tool + " sort --by identity Melodrion.dat", true, {{"Melodrion.dat"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
