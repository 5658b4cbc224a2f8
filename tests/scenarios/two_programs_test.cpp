// Two programs on one catalogue at once, for real: a window kept open on a scenario it reads from
// a named pipe while other programs start beside it. Only one of them may write the catalogue; the
// other is told which program holds it (its process id), and no save told as done is lost.
#include "harness.h"

#include "framework/catalogue_lock.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace melodrion;
using namespace melodrion::testing;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ScriptRun asRun(int status, std::string transcript)
{
    ScriptRun r;
    r.status = status;
    r.transcript = std::move(transcript);
    std::istringstream lines(r.transcript);
    for (std::string l; std::getline(lines, l);)
        r.lines.push_back(l);
    return r;
}

const std::string Header = "identity,composer,title,orchestra,soloists,cover\n";

int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Waits up to ten seconds for `ready`.
template <class Ready> bool within(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A window left open: melodrion-script in `dir`, playing the lines the test sends through a named
// pipe as they come, until finish() closes the pipe.
class OpenWindow {
public:
    OpenWindow(const fs::path& dir, const std::string& name, const char* fault = nullptr) : m_dir(dir)
    {
        m_pipe = dir.string() + "-" + name + ".pipe";
        m_out = dir.string() + "-" + name + ".out";
        fs::remove(m_pipe);
        ::mkfifo(m_pipe.c_str(), 0600);
        m_pid = ::fork();
        if (m_pid == 0) {
            if (::chdir(dir.c_str()) != 0)
                ::_exit(127);
            const int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            if (fault)
                ::setenv("MELODRION_WRITE_FAULT", fault, 1);
            ::execl(MELODRION_SCRIPT_EXE, "melodrion-script", "--drive-c", "drive_c", m_pipe.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        m_feed = ::open(m_pipe.c_str(), O_WRONLY);
    }
    ~OpenWindow()
    {
        if (m_feed >= 0)
            ::close(m_feed);
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        fs::remove(m_pipe);
        fs::remove(m_out);
    }
    pid_t pid() const { return m_pid; }
    // Still running (not ended, whether or not its end has been waited for).
    bool running() const
    {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string pid, name, state;
        return stat >> pid >> name >> state && state != "Z";
    }
    void send(const std::string& lines)
    {
        for (std::size_t done = 0; done < lines.size();) {
            const ssize_t n = ::write(m_feed, lines.data() + done, lines.size() - done);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }
    // Whether the window has taken the catalogue's lock: its line in the lock file names it.
    bool holdsTheCatalogue() const
    {
        const std::string line = std::to_string(m_pid) + " melodrion-script window\n";
        return within([&] { return readAll(m_dir / CatalogueLockName) == line; });
    }
    ScriptRun finish()
    {
        ::close(m_feed);
        m_feed = -1;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_ended = true;
        return asRun(exitStatus(status), readAll(m_out));
    }

private:
    fs::path m_dir, m_pipe, m_out;
    pid_t m_pid = -1;
    int m_feed = -1;
    bool m_ended = false;
};

struct Ran {
    int status = -1;
    std::string output; // standard output and error
};

// Runs a shell command in `dir`.
Ran shell(const fs::path& dir, const std::string& command)
{
    Ran r;
    FILE* p = ::popen(("cd '" + dir.string() + "' && " + command + " 2>&1").c_str(), "r");
    char buf[4096];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;)
        r.output.append(buf, got);
    r.status = exitStatus(::pclose(p));
    return r;
}

// A scenario that makes `count` new entries, each with its own composer, and saves each.
std::string newEntries(const std::string& who, int from, int count)
{
    std::string s;
    for (int i = from; i < from + count; ++i)
        s += "click cmdNew\nset txtOno \"" + who + "-" + std::to_string(i) + "\"\nclick cmdCorrect\n";
    return s;
}

int told(const ScriptRun& r)
{
    int n = 0;
    for (const auto& l : r.lines)
        n += l.find(" was Saved\"") != std::string::npos;
    return n;
}

std::string window(pid_t pid)
{
    return "in use by melodrion-script (process " + std::to_string(pid) + "), which shows it in a window";
}

class TwoPrograms : public ScenarioTest {
protected:
    void SetUp() override
    {
        ScenarioTest::SetUp();
        // A window that ended early must fail the test, not kill it with the pipe's signal.
        std::signal(SIGPIPE, SIG_IGN);
        writeCatalog({{"CD 1", "first", "", "", "", ""}});
    }
    // The composers of the record file's entries, in order.
    std::vector<std::string> composers() const
    {
        const std::string bytes = readFile("Melodrion.dat");
        std::vector<std::string> out;
        for (std::size_t at = 0; at + RecordLength <= bytes.size(); at += RecordLength) {
            std::string c = bytes.substr(at + 45, 45);
            c.erase(c.find_last_not_of(' ') + 1);
            out.push_back(c);
        }
        return out;
    }
    // Every save the window told of is on the disk, each once.
    void expectEverySaveKept(const ScriptRun& r, const std::string& who, int count)
    {
        EXPECT_EQ(told(r), count) << r.transcript;
        std::multiset<std::string> on;
        for (const auto& c : composers())
            on.insert(c);
        for (int i = 1; i <= count; ++i)
            EXPECT_EQ(on.count(who + "-" + std::to_string(i)), 1u) << who << "-" << i;
    }
    std::string tool() const { return std::string("'") + MELODRION_TOOL_EXE + "'"; }
};

TEST_F(TwoPrograms, ASecondWindowIsToldTheHolderAndEndsAndNoSaveIsLost)
{
    OpenWindow a(m_dir, "a");
    ASSERT_TRUE(a.holdsTheCatalogue());
    a.send(newEntries("a", 1, 200));
    const auto b = run(newEntries("b", 1, 400));
    a.send(newEntries("a", 201, 200));
    const auto ra = a.finish();
    ASSERT_EQ(ra.status, 0) << ra.transcript;

    // The second window ends before it reads or writes anything, saying who holds the catalogue.
    EXPECT_EQ(b.status, 3) << b.transcript; // its scenario went on after the end
    ASSERT_EQ(b.starting("message ").size(), 1u) << b.transcript;
    const std::string box = b.starting("message ")[0];
    EXPECT_NE(box.find("icon=error"), std::string::npos) << box;
    EXPECT_NE(box.find("This catalogue is " + window(a.pid())), std::string::npos) << box;
    EXPECT_NE(box.find("Melodrion Will End"), std::string::npos) << box;
    EXPECT_TRUE(b.has("end")) << b.transcript;
    EXPECT_EQ(told(b), 0) << b.transcript;

    expectEverySaveKept(ra, "a", 400);
    EXPECT_EQ(composers().size(), 401u);
    // The lock's file goes with the last holder.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_dir / CatalogueLockName)));
}

// Every whole-file rewrite started beside a window is refused, naming the window, and writes
// nothing; every save the window tells of stays. The reading commands run beside it.
TEST_F(TwoPrograms, RewritesBesideAWindowAreRefusedNamingItAndReadsRun)
{
    writeFile("in.csv", Header + ",imported,,,,\n");
    writeFile("other/Backup.txt", "marker");
    writeFile("Backup.txt", "marker");
    writeFile("set/Backup.txt", "marker");
    for (const char* f : {"Composers.txt", "Conductors.txt", "Orchestras.txt", "Title.txt", "AKSoloists.txt",
                          "LZSoloists.txt", "Vocal.txt", "Labels.txt"}) {
        writeFile(std::string("set/") + f, "Restored\r\n");
        writeFile(std::string("other/") + f, readFile(f));
    }
    writeFile("set/Melodrion.dat", std::string(455, ' '));
    writeFile("other/scenario.txt", "press No\nfile \"" + (m_dir / "set/Backup.txt").string() + "\"\nfile \"" +
                                         (m_dir / "Backup.txt").string() + "\"\nclick mnuBackUp\n");

    OpenWindow a(m_dir, "a");
    ASSERT_TRUE(a.holdsTheCatalogue());
    const std::string lists = readFile("Composers.txt");
    struct Rewrite {
        const char* what;
        std::string command;
        std::string refusal;
    };
    const std::vector<Rewrite> rewrites = {
        {"sort", tool() + " sort --by composer", "sort refused, nothing was written"},
        {"re-sort", std::string("'") + MELODRION_RESORT_EXE + "' --by identity Melodrion.dat",
         "not sorted, the file is left as it was"},
        {"import", tool() + " import in.csv", "import refused, nothing was written"},
        {"import --replace", tool() + " import --replace in.csv", "import --replace refused, nothing was written"},
    };
    int sent = 0;
    for (const auto& rw : rewrites) {
        a.send(newEntries("a", sent + 1, 100));
        sent += 100;
        const Ran r = shell(m_dir, rw.command);
        EXPECT_EQ(r.status, 1) << rw.what << ": " << r.output;
        EXPECT_NE(r.output.find("the catalogue in " + m_dir.string() + " is " + window(a.pid()) + ": " + rw.refusal),
                  std::string::npos)
            << rw.what << ": " << r.output;
    }
    // A restore: another window, on a catalogue of its own, backs a set up into this catalogue.
    a.send(newEntries("a", sent + 1, 100));
    sent += 100;
    const Ran restore = shell(m_dir / "other", std::string("'") + MELODRION_SCRIPT_EXE + "' --drive-c drive_c scenario.txt");
    EXPECT_EQ(restore.status, 0) << restore.output;
    EXPECT_NE(restore.output.find("The catalogue in " + m_dir.string() + " is " + window(a.pid()) +
                                  ": it is not written while it is open there.\\r\\nPartial or No Back Up files were "
                                  "copied."),
              std::string::npos)
        << restore.output;
    EXPECT_EQ(restore.output.find("have been copied"), std::string::npos) << restore.output;

    for (const std::string reading : {" info", " check", " export -o out.csv", " stats --by composer"}) {
        const Ran r = shell(m_dir, tool() + reading);
        EXPECT_EQ(r.status, 0) << reading << ": " << r.output;
    }
    const auto ra = a.finish();
    ASSERT_EQ(ra.status, 0) << ra.transcript;
    expectEverySaveKept(ra, "a", sent);
    const auto all = composers();
    EXPECT_EQ(all.size(), static_cast<std::size_t>(sent) + 1);
    EXPECT_EQ(all.front(), "first"); // not sorted
    EXPECT_EQ(std::count(all.begin(), all.end(), "imported"), 0);
    EXPECT_EQ(readFile("Composers.txt"), lists); // not restored
}

TEST_F(TwoPrograms, ASecondImportIsRefusedWhileTheFirstWrites)
{
    writeFile("in.csv", Header + ",second,,,,\n");
    // The first import reads its rows from a pipe that stays open until the test closes it.
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    const pid_t first = ::fork();
    if (first == 0) {
        ::close(in[1]);
        ::dup2(in[0], 0);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(m_dir.c_str()) != 0)
            ::_exit(127);
        ::execl(MELODRION_TOOL_EXE, "melodrion-tool", "import", "--format", "csv", "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    const std::string head = Header + ",first-1,,,,\n";
    ASSERT_EQ(::write(in[1], head.data(), head.size()), static_cast<ssize_t>(head.size()));
    const std::string line = std::to_string(first) + " melodrion-tool writing\n";
    ASSERT_TRUE(within([&] { return readFile(CatalogueLockName) == line; }));

    const Ran second = shell(m_dir, tool() + " import in.csv");
    const Ran sort = shell(m_dir, tool() + " sort --by composer");
    const std::string rest = ",first-2,,,,\n";
    ASSERT_EQ(::write(in[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(in[1]);
    int status = 0;
    ::waitpid(first, &status, 0);

    EXPECT_EQ(exitStatus(status), 0);
    const std::string holder = "in use by melodrion-tool (process " + std::to_string(first) + "), which is writing it";
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find(holder + ": import refused, nothing was written"), std::string::npos) << second.output;
    EXPECT_EQ(sort.status, 1) << sort.output;
    EXPECT_NE(sort.output.find(holder + ": sort refused"), std::string::npos) << sort.output;
    EXPECT_EQ(composers(), (std::vector<std::string>{"first", "first-1", "first-2"}));
    // And once it has ended, the next import goes ahead.
    EXPECT_EQ(shell(m_dir, tool() + " import in.csv").status, 0);
    EXPECT_EQ(composers().back(), "second");
}

// The reading commands beside a window saving the same entry over and over, all A's and all B's
// in turn: every export shows one or the other, never half of each.
TEST_F(TwoPrograms, ReadsBesideAWindowSeeWholeEntries)
{
    std::string saves;
    for (int i = 0; i < 20000; ++i) {
        const std::string text(120, i % 2 ? 'A' : 'B');
        for (const char* box : {"txtEpo", "txtOno", "txtTitlos", "txtAlloi", "txtEkdot", "txtSp"})
            saves += std::string("set ") + box + " \"" + text + "\"\n";
        saves += "click cmdCorrect\n";
    }
    OpenWindow a(m_dir, "a");
    ASSERT_TRUE(a.holdsTheCatalogue());
    std::thread feed([&] {
        a.send(saves);
    });
    int exports = 0, torn = 0;
    std::string example;
    while (a.running() && exports < 1000) {
        const Ran r = shell(m_dir, tool() + " export --format tsv");
        if (r.status != 0)
            break;
        std::istringstream rows(r.output);
        std::string header, row;
        std::getline(rows, header);
        std::getline(rows, row);
        std::set<char> letters;
        for (char c : row.substr(row.find('\t') + 1))
            if (c == 'A' || c == 'B')
                letters.insert(c);
        ++exports;
        if (letters.size() > 1) {
            ++torn;
            example = row;
        }
    }
    feed.join();
    const auto ra = a.finish();
    EXPECT_EQ(told(ra), 20000) << ra.transcript.substr(0, 2000);
    EXPECT_GT(exports, 0);
    EXPECT_EQ(torn, 0) << "of " << exports << " exports, e.g. " << example;
}

// A writer killed after writing its record and before its entry leaves the record; a program that
// writes the same entry later must never have its save undone by that record.
TEST_F(TwoPrograms, AKilledWritersRecordNeverUndoesAnotherProgramsSave)
{
    const std::string saveB = "set txtOno \"by-B\"\nclick cmdCorrect\n";
    const std::string saveA = "set txtOno \"by-A\"\nclick cmdCorrect\n";
    {
        // The window already running holds the catalogue: the other one, to be killed at its
        // entry's write, is turned away before it writes a record at all.
        OpenWindow a(m_dir, "a");
        ASSERT_TRUE(a.holdsTheCatalogue());
        const auto b = run(saveB, "MELODRION_WRITE_FAULT=kill:2");
        EXPECT_EQ(b.status, 3) << b.transcript;
        EXPECT_EQ(told(b), 0) << b.transcript;
        a.send(saveA);
        const auto ra = a.finish();
        EXPECT_EQ(told(ra), 1) << ra.transcript;
        EXPECT_EQ(shell(m_dir, tool() + " info").status, 0); // the next start
        EXPECT_EQ(composers(), (std::vector<std::string>{"by-A"}));
    }
    {
        // Killed with no other program running: its record stays, and the window that takes the
        // catalogue next settles it before it saves the same entry.
        const auto b = run(saveB, "MELODRION_WRITE_FAULT=kill:2");
        EXPECT_NE(b.status, 0) << b.transcript; // killed
        bool record = false;
        for (const auto& e : fs::directory_iterator(m_dir))
            record = record || e.path().filename().string().rfind(".melodrion-record-", 0) == 0;
        ASSERT_TRUE(record);
        OpenWindow a(m_dir, "a");
        ASSERT_TRUE(a.holdsTheCatalogue());
        a.send(std::string("set txtOno \"by-A again\"\nclick cmdCorrect\n"));
        const auto ra = a.finish();
        EXPECT_EQ(told(ra), 1) << ra.transcript;
        EXPECT_EQ(shell(m_dir, tool() + " info").status, 0);
        EXPECT_EQ(composers(), (std::vector<std::string>{"by-A again"}));
        for (const auto& e : fs::directory_iterator(m_dir))
            EXPECT_NE(e.path().filename().string().rfind(".melodrion-record-", 0), 0u) << e.path();
    }
}

// The window hands its lock to its own re-sort job: the job sorts while any other program is still
// refused; without the hand-over the same program is refused, naming the window.
TEST_F(TwoPrograms, TheWindowsOwnResortJobHoldsTheLockWithIt)
{
    writeCatalog({{"CD 2", "Mozart", "", "", "", ""}, {"CD 1", "Bach", "", "", "", ""}});
    const std::string resort = std::string("'") + MELODRION_RESORT_EXE + "' --by composer Melodrion.dat";
    auto lock = CatalogueLock::take(m_dir, CatalogueUse::Window);
    const std::string ours = "(process " + std::to_string(::getpid()) + "), which shows it in a window";

    const Ran alone = shell(m_dir, resort);
    EXPECT_EQ(alone.status, 1) << alone.output;
    EXPECT_NE(alone.output.find(ours), std::string::npos) << alone.output;
    EXPECT_EQ(composers(), (std::vector<std::string>{"Mozart", "Bach"}));

    lock->handToJob();
    const Ran job = shell(m_dir, resort);
    lock->takeBackFromJob();
    EXPECT_EQ(job.status, 0) << job.output;
    EXPECT_EQ(composers(), (std::vector<std::string>{"Bach", "Mozart"}));
    // The lock stays with the window after the job, and nobody else is let in by naming a
    // descriptor of their own.
    const Ran after = shell(m_dir, "MELODRION_CATALOGUE_LOCK=0 " + tool() + " sort --by identity");
    EXPECT_EQ(after.status, 1) << after.output;
    EXPECT_NE(after.output.find(ours), std::string::npos) << after.output;
    EXPECT_EQ(composers(), (std::vector<std::string>{"Bach", "Mozart"}));
    lock.reset();
    EXPECT_EQ(shell(m_dir, tool() + " sort --by identity").status, 0);
    EXPECT_EQ(composers(), (std::vector<std::string>{"Bach", "Mozart"}));
}

// Whatever stands at the lock's name that is no plain file is neither followed nor written, and
// no program writes without the lock.
TEST_F(TwoPrograms, ALinkPipeOrFolderAtTheLocksNameIsRefused)
{
    struct Odd {
        const char* what;
        std::string reason;
    };
    const std::vector<Odd> odds = {{"link", "cannot be opened: it is a link"},
                                   {"pipe", "is not a plain file"},
                                   {"folder", "cannot be opened: Is a directory"}};
    writeFile("outside/target", "theirs");
    const std::string before = readFile("Melodrion.dat");
    for (const auto& odd : odds) {
        const fs::path at = m_dir / CatalogueLockName;
        fs::remove_all(at);
        if (odd.what == std::string("link"))
            fs::create_symlink(m_dir / "outside/target", at);
        else if (odd.what == std::string("pipe"))
            ::mkfifo(at.c_str(), 0600);
        else
            fs::create_directory(at);
        const auto w = run("set txtOno \"saved\"\nclick cmdCorrect\n");
        EXPECT_EQ(w.status, 3) << odd.what << ": " << w.transcript;
        EXPECT_NE(w.transcript.find("the catalogue's lock " + at.string() + " " + odd.reason), std::string::npos)
            << odd.what << ": " << w.transcript;
        const Ran sort = shell(m_dir, tool() + " sort --by composer");
        EXPECT_EQ(sort.status, 1) << odd.what << ": " << sort.output;
        EXPECT_NE(sort.output.find(odd.reason), std::string::npos) << odd.what << ": " << sort.output;
        EXPECT_EQ(readFile("Melodrion.dat"), before) << odd.what;
        EXPECT_EQ(readFile("outside/target"), "theirs") << odd.what;
    }
}

} // namespace
