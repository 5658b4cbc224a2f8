/*
 * Gives each scenario test a private working directory and plays scripts in it with the driver,
 * handing back exit status and transcript. SetUp creates the directory and the state folder, so it
 * has to run before a file is written or a scenario played. The file helpers take names relative
 * to that directory, and run splits the driver's output into the lines that ScriptRun searches.
 * TearDown deletes both folders unless the test failed.
 */
#include "harness.h"

#include "framework/codepage.h"
#include "storage/record_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace melodrion::testing {

bool ScriptRun::has(const std::string& line) const { return find(line) >= 0; }

// Matches whole lines only. A negative `from` counts as 0, and one past the end gives -1.
int ScriptRun::find(const std::string& line, int from) const
{
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < lines.size(); ++i)
        if (lines[i] == line)
            return static_cast<int>(i);
    return -1;
}

std::vector<std::string> ScriptRun::starting(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

void ScenarioTest::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Names of parameterized tests contain slashes, which would otherwise split the name into
    // nested folders.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '-';
    m_dir = fs::temp_directory_path() / ("melodrion-sc-" + std::to_string(::getpid()) + "-" + name);
    // Failed tests leave their directory behind, and a later process can get the same process id,
    // so old contents are cleared first.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // The write records of the test's runs are kept apart from the user's and from other tests'
    // (open to every user: some runs are made as nobody).
    m_state = m_dir.string() + "-state";
    fs::remove_all(m_state);
    fs::create_directories(m_state / "melodrion");
    // Set after creation because the umask limits the mode that new directories get.
    fs::permissions(m_state, fs::perms::all);
    fs::permissions(m_state / "melodrion", fs::perms::all);
    ::setenv("XDG_STATE_HOME", m_state.c_str(), 1);
    for (const auto& f : fs::directory_iterator(MELODRION_FIXTURES "/lists"))
        fs::copy_file(f.path(), m_dir / f.path().filename());
}

void ScenarioTest::TearDown()
{
    std::error_code ec;
    // A test may have taken permissions away from the directory; without the owner's rights it
    // could not be emptied. The error code keeps a failure here from throwing.
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
    if (!HasFailure()) {
        fs::remove_all(m_dir, ec);
        fs::remove_all(m_state, ec);
    }
    else
        std::fprintf(stderr, "left the working directory %s\n", m_dir.c_str());
}

CatalogRecord record(const Entry& e)
{
    CatalogRecord r;
    // The order must follow the Field values, since the index is cast to Field below.
    const std::string* texts[] = {&e.identity, &e.composer, &e.title, &e.orchestra, &e.soloists, &e.cover};
    for (size_t i = 0; i < FieldCount; ++i)
        r.store(static_cast<Field>(i), codepage::fromUtf8(*texts[i]));
    return r;
}

// Replaces the whole file with records laid end to end, without header or separator. An empty list
// leaves an empty file.
void ScenarioTest::writeCatalog(const std::vector<Entry>& entries)
{
    std::ofstream out(m_dir / RecordFileName, std::ios::binary | std::ios::trunc);
    for (const auto& e : entries)
        out.write(record(e).bytes(), RecordLength);
}

void ScenarioTest::writeFile(const std::string& name, const std::string& bytes)
{
    fs::create_directories((m_dir / name).parent_path());
    std::ofstream(m_dir / name, std::ios::binary | std::ios::trunc) << bytes;
}

void ScenarioTest::removeFile(const std::string& name) { fs::remove(m_dir / name); }

// A missing file reads as an empty string, just like an empty one.
std::string ScenarioTest::readFile(const std::string& name) const
{
    std::ifstream in(m_dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CatalogRecord ScenarioTest::entry(int n) const
{
    RecordFile f(m_dir / RecordFileName);
    CatalogRecord r;
    f.read(n, r);
    return r;
}

ScriptRun ScenarioTest::run(const std::string& scenario, const std::string& shellPrefix)
{
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the driver starts.
    std::ofstream(m_dir / "scenario.txt", std::ios::trunc) << scenario;
    // The prefix stands directly before the program, so it can be a wrapping command such as
    // setpriv or a complete one ending in "&&".
    std::string cmd = "cd '" + m_dir.string() + "' && " + shellPrefix + " '" MELODRION_SCRIPT_EXE
                      "' --drive-c drive_c scenario.txt";
    ScriptRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.transcript.append(buf, got);
    int status = ::pclose(p);
    // An exit code exists only after a normal exit; any other end gives -1, the same as a shell
    // that could not be started.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(r.transcript);
    for (std::string l; std::getline(lines, l);)
        r.lines.push_back(l);
    return r;
}

const AsNobody& asNobody()
{
    // The static makes the check run once, and later calls return the same answer.
    static const AsNobody answer = [] {
        const std::string prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
            return AsNobody{"", "setpriv is not installed"};
        // Both conditions must hold: the user id really became 65534, and that user can reach and
        // execute the driver.
        const std::string check = prefix + " sh -c 'test \"$(id -u)\" = 65534 && test -x \"" MELODRION_SCRIPT_EXE
                                           "\"' >/dev/null 2>&1";
        if (std::system(check.c_str()) != 0)
            return AsNobody{"", "this machine does not let root run the driver (" MELODRION_SCRIPT_EXE ") as nobody"};
        return AsNobody{prefix, ""};
    }();
    return answer;
}

std::string caption(int n, int count)
{
    return "caption frmIstoriki \"Melodrion 5.0x64 - My Music Collection - Opus No:  " + std::to_string(n) + "  of  " +
           std::to_string(count) + "\"";
}

} // namespace melodrion::testing
