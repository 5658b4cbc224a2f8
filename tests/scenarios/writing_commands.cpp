/*
 * Supplies a table of commands that change files, and the fixture that checks what is left when
 * one is stopped part way. Each row carries its own arranging function, which arrange() calls
 * before it copies the working directory and takes the "before" snapshots. wholeRun() then runs
 * the command undisturbed to fill m_after, m_wholeEntries and the list of steps. From there a test
 * can call restorePristine(), run the command with a fault in its environment, and have
 * expectWhole() compare the files with both snapshots. expectWhole() reads m_before and m_after by
 * index, so both must be filled first.
 */
#include "writing_commands.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace melodrion::testing {

namespace fs = std::filesystem;

namespace {

// Relative to the working directory, and ending in a slash because file names are appended to it
// directly.
const std::string Dir = "drive_c/Program Files/Melodrion400/";
// Both directions use this one list: BackUp is judged on these names under set/, Restore on the
// same names in the working directory itself.
const char* const SetFiles[] = {"Backup.txt",     "Composers.txt",  "Conductors.txt", "Orchestras.txt",
                                "Title.txt",      "AKSoloists.txt", "LZSoloists.txt", "Vocal.txt",
                                "Labels.txt",     "Melodrion.dat"};

// Numbers run downwards, so works(3, "Brahms") gives CD 3, CD 2, CD 1. A sort by identity or
// composer therefore has something to move, which wholeRun() needs, as it fails a command that
// changes nothing.
std::vector<Entry> works(int n, const std::string& composer)
{
    std::vector<Entry> e;
    for (int i = n; i >= 1; --i)
        e.push_back({"CD " + std::to_string(i), composer + " " + std::to_string(i % 7), "Symphony " + std::to_string(i),
                     "BPO", "Solo", "DG"});
    return e;
}

// The old exports hold text of their own, so a snapshot can tell an untouched file from a
// rewritten one, and a pair with one of each is caught.
void catalogueWithExports(WritingCommandTest& t)
{
    t.writeCatalog(works(30, "Brahms"));
    t.started();
    for (const char* f : {"Collection.doc", "ShortCollect.doc", "IdCollection.doc", "IdShortCollect.doc"})
        t.writeFile(Dir + f, std::string("old ") + f + "\r\n");
}

void catalogueWithResults(WritingCommandTest& t)
{
    t.writeCatalog(works(20, "Brahms"));
    t.started();
    t.writeFile(Dir + "MySearch.doc", "an earlier search, long\r\n");
    t.writeFile(Dir + "SearchShort.doc", "an earlier search, short\r\n");
}

// The working directory and set/ start with different contents under the same names, so a copy in
// either direction shows up in the snapshots.
void catalogueAndBackUpSet(WritingCommandTest& t)
{
    t.writeCatalog(works(30, "Brahms"));
    t.writeFile("Backup.txt", "marker");
    for (const char* f : SetFiles)
        t.writeFile(std::string("set/") + f, std::string("set's ") + f);
}

// The order matters: rows.csv is exported from the 12 Haydn works, and only then does the Brahms
// catalogue replace them. Importing rows.csv thus brings in rows the catalogue does not hold.
void toolCatalogue(WritingCommandTest& t)
{
    t.writeCatalog(works(12, "Haydn"));
    ASSERT_EQ(t.shell(std::string("'") + MELODRION_TOOL_EXE + "' export -o rows.csv Melodrion.dat"), 0);
    t.writeCatalog(works(25, "Brahms"));
    t.writeFile("out.csv", "an old export\r\n");
}

void threeWorks(WritingCommandTest& t) { t.writeCatalog(works(3, "Brahms")); }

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

// Counts complete CR LF pairs only: "a\r\nb" is one line, and the unfinished "b" adds nothing.
// expectWhole() checks the ending separately for that reason.
std::size_t lines(const std::string& s)
{
    std::size_t n = 0;
    for (std::size_t at = 0; (at = s.find("\r\n", at)) != std::string::npos; at += 2)
        ++n;
    return n;
}

} // namespace

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WritingCommand; otherwise a failure would print the parameter as raw bytes.
void PrintTo(const WritingCommand& c, std::ostream* os) { *os << c.name; }

std::vector<WritingCommand> writingCommands()
{
    const std::string tool = std::string("'") + MELODRION_TOOL_EXE + "'";
    // Each inner list of files is one set, judged as a unit: its files must be all old or all new.
    // The exports and result files come in pairs for that reason. Rows with the last flag true are
    // held to the looser page rule in expectWhole().
    return {
        {"ExportByComposer", catalogueWithExports, "click cmdMulti\npress OK\ntype \"\"\nkey Ctrl+C\n", false,
         {inDir({"Collection.doc", "ShortCollect.doc"})}, false},
        {"ExportByIdentity", catalogueWithExports, "click cmdMulti\npress OK\ntype \"\"\nkey Ctrl+I\n", false,
         {inDir({"IdCollection.doc", "IdShortCollect.doc"})}, false},
        {"ResultPages", catalogueWithResults, "click cmdMulti\ntype \"Brahms\"\npress No\npress No\npress No\nkey F6\n",
         false, {inDir({"MySearch.doc", "SearchShort.doc"})}, true},
        {"SaveShown", catalogueWithResults, "click cmdMulti\ntype \"Brahms\"\npress Cancel\nkey F6\nkey Ctrl+S\n", false,
         {inDir({"MySearch.doc", "SearchShort.doc"})}, true},
        {"ListAdd", threeWorks, "set Combo1 \"Dvořák\"\nclick Command1\n", false, {{"Composers.txt"}}, false},
        {"NewEntry", threeWorks, "key F12\n", false, {{"Melodrion.dat"}}, false},
        {"Paste",
         [](WritingCommandTest& t) {
             // The three entries all differ, so copying one over another is bound to alter the
             // record file.
             t.writeCatalog({{"CD 1", "Bach", "", "", "", ""}, {"CD 2", "Brahms", "Symphony 4", "Kleiber", "", "DG"},
                             {"No", "", "", "", "", "a note"}});
         },
         "type \"3\"\nkey F4\ntype \"2\"\nkey Shift+F12\n", false, {{"Melodrion.dat"}}, false},
        {"Delete", threeWorks, "press Yes\nkey Shift+Del\n", false, {{"Melodrion.dat"}}, false},
        {"SaveEntry", threeWorks, "set txtOno \"Mahler\"\nkey F3\n", false, {{"Melodrion.dat"}}, false},
        {"BackUp", catalogueAndBackUpSet, "press Yes\nfile \"{dir}/set/Backup.txt\"\nclick mnuBackUp\nwait 1\n", false,
         {backUpSet("set/")}, false},
        {"Restore", catalogueAndBackUpSet,
         "press No\nfile \"{dir}/set/Backup.txt\"\nfile \"{dir}/Backup.txt\"\nclick mnuBackUp\nwait 1\n", false,
         {backUpSet("")}, false},
        {"SortProgram", [](WritingCommandTest& t) { t.writeCatalog(works(25, "Brahms")); },
         std::string("'") + MELODRION_RESORT_EXE + "' --by composer Melodrion.dat", true, {{"Melodrion.dat"}}, false},
        {"ToolImport", toolCatalogue, tool + " import rows.csv Melodrion.dat", true, {{"Melodrion.dat"}}, false},
        {"ToolExport", toolCatalogue, tool + " export -o out.csv Melodrion.dat", true, {{"out.csv"}}, false},
        {"ToolSort", toolCatalogue, tool + " sort --by identity Melodrion.dat", true, {{"Melodrion.dat"}}, false},
    };
}

WritingCommand firstStart() { return {"FirstStart", [](WritingCommandTest&) {}, "", false, {{"Melodrion.dat"}}, false}; }

void WritingCommandTest::started() { ASSERT_EQ(run("").status, 0); }

// The result is the raw value of std::system, to be read with WIFEXITED and its kin; only 0 can be
// compared directly as success. Output is discarded.
int WritingCommandTest::shell(const std::string& command) const
{
    return std::system(("cd '" + m_dir.string() + "' && " + command + " >/dev/null 2>&1").c_str());
}

void WritingCommandTest::arrange()
{
    const WritingCommand& c = GetParam();
    c.arrange(*this);
    // The copy lies beside the working directory, not in it, so emptying that directory or
    // searching it for leftovers does not touch the copy.
    m_pristine = m_dir.string() + "-pristine";
    fs::remove_all(m_pristine);
    fs::copy(m_dir, m_pristine, fs::copy_options::recursive);
    m_before.clear();
    for (const auto& set : c.sets)
        m_before.push_back(snapshot(set));
}

std::vector<std::string> WritingCommandTest::wholeRun(const std::string& env)
{
    const WritingCommand& c = GetParam();
    const fs::path log = m_state / "steps.log";
    std::vector<std::string> steps;
    EXPECT_FALSE(runCommand(env + " MELODRION_WRITE_STEPS='" + log.string() + "'"));
    m_after.clear();
    for (const auto& set : c.sets)
        m_after.push_back(snapshot(set));
    m_wholeEntries = !fs::exists(m_dir / "Melodrion.dat") || fs::file_size(m_dir / "Melodrion.dat") % 455 == 0;
    std::ifstream in(log);
    for (std::string l; std::getline(in, l);)
        steps.push_back(l);
    // The log lies outside the state subfolder that restorePristine() empties, so it is removed
    // here.
    fs::remove(log);
    EXPECT_GE(steps.size(), 3u);
    for (std::size_t i = 0; i < c.sets.size(); ++i)
        EXPECT_NE(m_before[i], m_after[i]) << "the command changed nothing";
    std::printf("%s: %zu write steps\n", c.name, steps.size());
    for (const auto& s : steps)
        std::printf("  %s\n", s.c_str());
    return steps;
}

bool WritingCommandTest::runCommand(const std::string& env)
{
    const WritingCommand& c = GetParam();
    // The command replaces the shell, whose note of a killed child would only fill the log.
    if (c.shell) {
        const int status = shell("exec env " + env + " " + c.command);
        // 137 is 128 + 9, the way a shell reports a child ended by SIGKILL; a direct kill shows as
        // WIFSIGNALED instead.
        return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 137);
    }
    std::string scenario = c.command;
    // Restore names the directory twice, hence the loop. Each search starts from the beginning, so
    // the path put in must not itself contain "{dir}".
    for (std::size_t at; (at = scenario.find("{dir}")) != std::string::npos;)
        scenario.replace(at, 5, m_dir.string());
    const int status = run(scenario, "exec env " + env).status;
    return status == -1 || status == 137;
}

// Emptying comes first because fs::copy without an overwrite option fails on files already there,
// and because files the last run added would otherwise stay. The state folder is only emptied;
// arrange() copies nothing from it.
void WritingCommandTest::restorePristine()
{
    for (const auto& e : fs::directory_iterator(m_dir))
        fs::remove_all(e.path());
    if (fs::exists(m_state / "melodrion"))
        for (const auto& e : fs::directory_iterator(m_state / "melodrion"))
            fs::remove_all(e.path());
    fs::copy(m_pristine, m_dir, fs::copy_options::recursive);
}

WritingCommandTest::Snapshot WritingCommandTest::snapshot(const std::vector<std::string>& set) const
{
    Snapshot s;
    // A missing file gets a value of its own, so that appearing or vanishing counts as a
    // difference.
    for (const auto& f : set)
        s[f] = fs::exists(m_dir / f) ? readFile(f) : "<none>";
    return s;
}

void WritingCommandTest::expectWhole(const std::string& step)
{
    const WritingCommand& c = GetParam();
    for (std::size_t i = 0; i < c.sets.size(); ++i) {
        const auto now = snapshot(c.sets[i]);
        if (!c.pages) {
            // The maps are compared whole, so one new file beside one old file matches neither
            // side and fails.
            EXPECT_TRUE(now == m_before[i] || now == m_after[i]) << step;
            continue;
        }
        if (now == m_before[i])
            continue;
        const std::string& longNow = now.at(Dir + "MySearch.doc");
        const std::string& shortNow = now.at(Dir + "SearchShort.doc");
        // A missing result file counts as one with no pages yet.
        const std::string l = longNow == "<none>" ? "" : longNow, s = shortNow == "<none>" ? "" : shortNow;
        // Passes when the present text is a prefix of the finished one; a longer text fails too,
        // as the compared piece is then shorter.
        EXPECT_EQ(m_after[i].at(Dir + "MySearch.doc").compare(0, l.size(), l), 0) << step;
        EXPECT_EQ(m_after[i].at(Dir + "SearchShort.doc").compare(0, s.size(), s), 0) << step;
        // Counts of 0, 8 or 16 lines pass and 12 fails; the two files must also have reached the
        // same count.
        EXPECT_EQ(lines(l) % 8, 0u) << step;
        EXPECT_EQ(lines(l), lines(s)) << step;
        // Eight whole lines followed by a stray "Bra" would still count as 8, so the ending is
        // checked as well.
        EXPECT_TRUE(l.empty() || l.substr(l.size() - 2) == "\r\n") << step;
        EXPECT_TRUE(s.empty() || s.substr(s.size() - 2) == "\r\n") << step;
    }
    if (m_wholeEntries && fs::exists(m_dir / "Melodrion.dat")) {
        EXPECT_EQ(fs::file_size(m_dir / "Melodrion.dat") % 455, 0u) << step;
    }
    EXPECT_EQ(leftOvers(), std::vector<std::string>{}) << step;
}

std::vector<std::string> WritingCommandTest::leftOvers() const
{
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(m_dir)) {
        const std::string n = e.path().filename().string();
        // Only the last part of the path is searched, and the mark may stand anywhere in it, as in
        // "Melodrion.dat.part". In the state subfolder below, by contrast, whatever is found
        // counts as left over.
        if (n.find(".part") != std::string::npos || n.find(".prev") != std::string::npos ||
            n.find(".melodrion-") != std::string::npos || n.find(".power-cut") != std::string::npos)
            left.push_back(fs::relative(e.path(), m_dir).string());
    }
    if (fs::exists(m_state / "melodrion"))
        for (const auto& e : fs::directory_iterator(m_state / "melodrion"))
            left.push_back(e.path().string());
    return left;
}

void WritingCommandTest::cleanUp()
{
    // remove_all accepts a path that does not exist, so this works however far the test got.
    fs::remove_all(m_pristine);
    fs::remove_all(m_dir.string() + "-keep");
}

} // namespace melodrion::testing
