/*
 * Gives each test a scratch directory and runs the tool there through a generated bash script.
 * SetUp makes the directory, writeFile fills it, tool() runs the program and collects its status
 * and output, and readFile, exists and names inspect what is left. The script and captured streams
 * live in the .run subdirectory, which SetUp must have made before tool() runs.
 */
#include "tool_fixture.h"

#include "framework/codepage.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace melodrion::testing {

void ToolTest::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // A parameterised test has slashes in its name, which would otherwise nest directories.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '-';
    m_dir = fs::temp_directory_path() / ("melodrion-tool-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / ".run");
}

void ToolTest::TearDown()
{
    std::error_code ec;
    // A failed test keeps its directory for inspection.
    if (!HasFailure())
        fs::remove_all(m_dir, ec);
    else
        std::fprintf(stderr, "left the working directory %s\n", m_dir.c_str());
}

ToolRun ToolTest::tool(const std::string& args, const std::string& prefix)
{
    const fs::path run = m_dir / ".run";
    // The exec puts the tool in the place of the script's bash, so limits and ignored signals set
    // by the prefix carry over to it. The prefix needs its own separator, such as a closing
    // semicolon.
    const std::string script = "cd '" + m_dir.string() + "' && " + prefix + " exec '" MELODRION_TOOL_EXE "' " + args +
                               " >'" + (run / "out").string() + "' 2>'" + (run / "err").string() + "'";
    std::ofstream(run / "cmd.sh") << script << '\n';
    const int raw = std::system(("bash '" + (run / "cmd.sh").string() + "'").c_str());
    ToolRun r;
    // bash reports a child killed by signal n as 128 + n.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = readFile(".run/out");
    r.err = readFile(".run/err");
    return r;
}

void ToolTest::writeFile(const std::string& name, const std::string& bytes)
{
    fs::create_directories((m_dir / name).parent_path());
    std::ofstream(m_dir / name, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ToolTest::readFile(const std::string& name) const
{
    std::ifstream in(m_dir / name, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened reads as empty, so use exists() to tell the two apart.
    s << in.rdbuf();
    return s.str();
}

bool ToolTest::exists(const std::string& name) const { return fs::exists(m_dir / name); }

std::vector<std::string> ToolTest::names() const
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(m_dir))
        if (e.path().filename() != ".run")
            out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string entryBytes(const std::vector<std::string>& fields)
{
    CatalogRecord r;
    // Texts beyond FieldCount are ignored.
    for (std::size_t i = 0; i < FieldCount && i < fields.size(); ++i)
        r.store(static_cast<Field>(i), fields[i]);
    return std::string(r.bytes(), RecordLength);
}

std::string entryOf(const std::vector<std::string>& utf8Fields)
{
    std::vector<std::string> cp;
    for (const auto& f : utf8Fields)
        cp.push_back(codepage::fromUtf8(f));
    return entryBytes(cp);
}

} // namespace melodrion::testing
