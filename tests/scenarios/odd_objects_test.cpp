// Odd things standing at an output's name or at the name it is prepared at: a link or a hard link
// to the record file, a link to a list, a link leading nowhere, a named pipe, a folder, a device.
// Nothing of the catalogue is ever written through another name, a prepared file is always a new
// file, a pipe never makes a command wait, and what is not a file is reported and left as it is.
#include "harness.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace melodrion::testing;
namespace fs = std::filesystem;

namespace {

const std::string Dir = "drive_c/Program Files/Melodrion400/";

// A new value needs a branch in nameOf, in place, which creates the thing, and in stillThere,
// which recognises it afterwards.
enum class Odd { LinkToRecordFile, HardLinkToRecordFile, LinkToList, DanglingLink, Pipe, Folder, Device };

const char* nameOf(Odd o)
{
    switch (o) {
    case Odd::LinkToRecordFile: return "LinkToRecordFile";
    case Odd::HardLinkToRecordFile: return "HardLinkToRecordFile";
    case Odd::LinkToList: return "LinkToList";
    case Odd::DanglingLink: return "DanglingLink";
    case Odd::Pipe: return "Pipe";
    case Odd::Folder: return "Folder";
    case Odd::Device: return "Device";
    }
    return "";
}

// The last two fields combine in three ways in the tables. A message with stays set means refused
// and left alone; no message with stays unset means replaced by a new file; no message with stays
// set means written straight through, as the tool does with a pipe or a device at its output.
struct OddCase {
    const char* where; // the name, relative to the working directory
    Odd odd;
    const char* told;  // what the refusal says, or nullptr when the output is written
    bool stays;        // whether the odd thing is still there afterwards
};

// GoogleTest finds this by argument lookup and uses it when it names a failing parameter; without
// it the struct would be shown as raw bytes.
void PrintTo(const OddCase& c, std::ostream* os) { *os << c.where << " " << nameOf(c.odd); }

// Test names may hold only letters, digits and underscores, so "out.csv.part" with Pipe becomes
// "out_csv_part_Pipe". Names must also differ within a suite, which holds as long as no table
// repeats a pair of name and kind.
std::string caseName(const OddCase& c)
{
    std::string n = std::string(c.where) + "_" + nameOf(c.odd);
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

class OddObjects : public ScenarioTest, public ::testing::WithParamInterface<OddCase> {
protected:
    void SetUp() override
    {
        ScenarioTest::SetUp();
        // A skip raised in SetUp returns from it at once and keeps the test body from running, so
        // the body can rely on the catalog being there.
        if (GetParam().odd == Odd::Device && ::geteuid() != 0)
            GTEST_SKIP() << "only root can make a device node";
        std::vector<Entry> e;
        for (int i = 1; i <= 12; ++i)
            e.push_back({"CD " + std::to_string(i), "Brahms", "Symphony " + std::to_string(i), "BPO", "Solo", "DG"});
        writeCatalog(e);
        // One plain start comes before the snapshot, so whatever the program changes in the record
        // file on starting is already part of m_record and is not taken for damage later.
        ASSERT_EQ(run("").status, 0);
        m_record = readFile("Melodrion.dat");
    }
    fs::path at(const std::string& name) const { return m_dir / name; }
    // Returns void because GoogleTest's ASSERT macros compile only in functions that do.
    void place(const std::string& name)
    {
        const fs::path p = at(name);
        fs::create_directories(p.parent_path());
        // Creating a link, pipe or device fails if the name is taken, so an earlier output has to
        // go first. remove does not follow a link and accepts a name that is not there.
        fs::remove(p);
        switch (GetParam().odd) {
        case Odd::LinkToRecordFile: fs::create_symlink(m_dir / "Melodrion.dat", p); break;
        case Odd::HardLinkToRecordFile: fs::create_hard_link(m_dir / "Melodrion.dat", p); break;
        case Odd::LinkToList: fs::create_symlink(m_dir / "Composers.txt", p); break;
        case Odd::DanglingLink: fs::create_symlink(p.parent_path() / "nowhere.txt", p); break;
        case Odd::Pipe: ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); break;
        case Odd::Folder: fs::create_directory(p); break;
        case Odd::Device: ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0); break;
        }
    }
    // The odd thing is still there, as it was.
    bool stillThere(const std::string& name) const
    {
        // lstat looks at the name itself. With stat, a link to the record file would look like a
        // regular file and a dangling one would seem to be missing.
        struct stat st {};
        if (::lstat(at(name).c_str(), &st) != 0)
            return false;
        switch (GetParam().odd) {
        case Odd::LinkToRecordFile:
        case Odd::LinkToList:
        case Odd::DanglingLink: return S_ISLNK(st.st_mode);
        // Being a regular file proves nothing here, since a new output would be one too. The count
        // of two shows that the name still shares the record file's data.
        case Odd::HardLinkToRecordFile: return S_ISREG(st.st_mode) && st.st_nlink == 2;
        case Odd::Pipe: return S_ISFIFO(st.st_mode);
        case Odd::Folder: return S_ISDIR(st.st_mode);
        case Odd::Device: return S_ISCHR(st.st_mode);
        }
        return false;
    }
    // The catalogue is untouched: the record file's bytes, and one name for it unless the test made two.
    void expectCatalogueUntouched(bool hardLinkStays)
    {
        EXPECT_EQ(readFile("Melodrion.dat"), m_record);
        // The count drops back to 1 when the second name has been removed or replaced, so a hard
        // link that lingers under some other name is caught here as well.
        EXPECT_EQ(fs::hard_link_count(at("Melodrion.dat")), hardLinkStays ? 2u : 1u);
        EXPECT_FALSE(fs::is_symlink(at("Melodrion.dat")));
    }
    // Looks for names holding ".part" or ".prev" that a command should have cleared away. The
    // case's own name is left out, because a folder placed at a ".part" name is meant to remain.
    // An empty folder argument lists the working directory itself.
    std::vector<std::string> leftBeside(const std::string& folder) const
    {
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(at(folder))) {
            const std::string n = e.path().filename().string();
            if ((n.find(".part") != std::string::npos || n.find(".prev") != std::string::npos) &&
                n != fs::path(GetParam().where).filename().string())
                left.push_back(n);
        }
        return left;
    }
    std::string m_record;
};

// --- Export by Composer: the short listing's name and its prepared name -----------------------

const std::string Short = Dir + "ShortCollect.doc";
// The cases keep only c_str() pointers, so these paths are named strings that live as long as the
// program. A string built inside the table would be destroyed and leave its pointer dangling.
const std::string ShortPart = Dir + "ShortCollect.doc.part";
const char* const Another = "under another name";

class ExportOdd : public OddObjects {};

TEST_P(ExportOdd, IsRefusedOrWrittenAsTheTableSays)
{
    const OddCase& c = GetParam();
    // Both listings start with known old text, so a refusal can be told from a partial export.
    // When the case stands at the short listing's own name, place removes that old file again.
    writeFile(Dir + "Collection.doc", "old full\r\n");
    writeFile(Dir + "ShortCollect.doc", "old short\r\n");
    place(c.where);
    auto r = run("click cmdMulti\npress OK\ntype \"\"\nkey Ctrl+C\n", "timeout 20");
    ASSERT_EQ(r.status, 0) << r.transcript;
    // Two names for the record file are right only if the hard link was refused and left; where it
    // is replaced, the count must be back at 1.
    const bool hardLinkStays = c.odd == Odd::HardLinkToRecordFile && c.stays;
    expectCatalogueUntouched(hardLinkStays);
    EXPECT_EQ(stillThere(c.where), c.stays);
    if (c.told) {
        bool told = false;
        // All three parts have to be in the same message: the failure, the name concerned and the
        // reason. Spread over several messages they do not count.
        for (const auto& l : r.starting("message "))
            told = told || (l.find("The Collection could not be Exported") != std::string::npos &&
                            l.find(c.where) != std::string::npos && l.find(c.told) != std::string::npos);
        EXPECT_TRUE(told) << r.transcript;
        // The trouble lies with the short listing, yet the full one must keep its old text too:
        // the export replaces both or neither.
        EXPECT_EQ(readFile(Dir + "Collection.doc"), "old full\r\n");
    } else {
        EXPECT_TRUE(r.transcript.find("All Opus Numbers have been Saved") != std::string::npos) << r.transcript;
        EXPECT_EQ(readFile(Dir + "Collection.doc").substr(0, 6), "Brahms");
        EXPECT_EQ(readFile(Dir + "ShortCollect.doc").substr(0, 6), "Brahms");
        // symlink_status does not follow links, so this fails if the listing was written through a
        // link that is still in place.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at(Short))));
    }
    EXPECT_FALSE(fs::exists(at(Dir + "nowhere.txt"))); // a link leading nowhere is replaced, never followed
    EXPECT_EQ(leftBeside(Dir), std::vector<std::string>{});
}


// At the listing's own name only the dangling link gives way; the other kinds are refused. At the
// prepared name the links, the pipe and the device are simply replaced, and only a folder stops
// the export.
INSTANTIATE_TEST_SUITE_P(
    Names, ExportOdd,
    ::testing::Values(OddCase{Short.c_str(), Odd::LinkToRecordFile, Another, true},
                      OddCase{Short.c_str(), Odd::HardLinkToRecordFile, Another, true},
                      OddCase{Short.c_str(), Odd::LinkToList, Another, true},
                      OddCase{Short.c_str(), Odd::DanglingLink, nullptr, false},
                      OddCase{Short.c_str(), Odd::Pipe, "it is a named pipe, not a file; it is left as it is", true},
                      OddCase{Short.c_str(), Odd::Folder, "Is a directory", true},
                      OddCase{Short.c_str(), Odd::Device, "it is a device, not a file; it is left as it is", true},
                      OddCase{ShortPart.c_str(), Odd::LinkToRecordFile, nullptr, false},
                      OddCase{ShortPart.c_str(), Odd::HardLinkToRecordFile, nullptr, false},
                      OddCase{ShortPart.c_str(), Odd::DanglingLink, nullptr, false},
                      OddCase{ShortPart.c_str(), Odd::Pipe, nullptr, false},
                      OddCase{ShortPart.c_str(), Odd::Folder, "Is a directory", true},
                      OddCase{ShortPart.c_str(), Odd::Device, nullptr, false}),
    [](const auto& info) { return caseName(info.param); });

// --- The result files: whatever stands at their names (a folder aside) goes when a search starts --

class ResultOdd : public OddObjects {};

TEST_P(ResultOdd, IsRemovedAsAnEarlierResultAndThePageRecorded)
{
    const OddCase& c = GetParam();
    place(c.where);
    // Twelve matches make two pages of eight and four. No records the first page in the files, and
    // Cancel answers for the second.
    auto r = run("click cmdMulti\ntype \"Brahms\"\npress No\npress Cancel\nkey F6\n", "timeout 20");
    ASSERT_EQ(r.status, 0) << r.transcript;
    // False even for the hard link case: the search removes that name, so the record file must be
    // left with a single one.
    expectCatalogueUntouched(false);
    EXPECT_NE(r.transcript.find("were recorded in file"), std::string::npos) << r.transcript;
    for (const char* f : {"MySearch.doc", "SearchShort.doc"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at(Dir + f)))) << f;
        const std::string page = readFile(Dir + f);
        EXPECT_TRUE(page.substr(0, 4) == "CD 1" || page.substr(0, 6) == "Brahms") << f << ": " << page;
    }
    EXPECT_FALSE(fs::exists(at(Dir + "nowhere.txt")));
}

// Kept as a named string for the same reason as ShortPart: the table below stores only its
// pointer.
const std::string Long = Dir + "MySearch.doc";

INSTANTIATE_TEST_SUITE_P(Names, ResultOdd,
                         ::testing::Values(OddCase{Long.c_str(), Odd::LinkToRecordFile, nullptr, false},
                                           OddCase{Long.c_str(), Odd::HardLinkToRecordFile, nullptr, false},
                                           OddCase{Long.c_str(), Odd::LinkToList, nullptr, false},
                                           OddCase{Long.c_str(), Odd::DanglingLink, nullptr, false},
                                           OddCase{Long.c_str(), Odd::Pipe, nullptr, false},
                                           OddCase{Long.c_str(), Odd::Device, nullptr, false}),
                         [](const auto& info) { return caseName(info.param); });

// --- melodrion-tool export -o: a pipe or a device is written straight through ------------------

class ToolOdd : public OddObjects {
protected:
    struct Outcome {
        int status;
        std::string err;
    };
    // Runs the command through a shell in the test's directory and returns its exit status with
    // what it wrote to standard error. The command is placed inside single quotes, so it must not
    // contain any itself.
    Outcome tool(const std::string& command)
    {
        // The cd comes first, so relative names and err.txt land in the test's directory. timeout
        // turns a command stuck on a pipe into status 124 after twenty seconds, where the test
        // would otherwise hang.
        const std::string cmd = "cd '" + m_dir.string() + "' && timeout 20 sh -c '" + command + "' 2>err.txt";
        const int status = std::system(cmd.c_str());
        // A shell that did not exit normally has no exit status to read, so it is reported as -1,
        // which equals neither success nor a status the tool could return.
        Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile("err.txt")};
        fs::remove(at("err.txt"));
        return o;
    }
};

TEST_P(ToolOdd, IsRefusedOrWrittenAsTheTableSays)
{
    const OddCase& c = GetParam();
    const std::string exe = MELODRION_TOOL_EXE;
    // An export to an ordinary name, made before anything odd is placed, gives the rows that later
    // output is compared with. The size check below keeps two empty files from passing as equal.
    ASSERT_EQ(tool(exe + " export -o plain.csv Melodrion.dat").status, 0);
    const std::string rows = readFile("plain.csv");
    ASSERT_GT(rows.size(), 100u);
    writeFile("out.csv", "an old export\n");
    place(c.where);
    // A pipe at the output has a reader; one at the prepared name has none and must not be waited on.
    const bool reader = c.odd == Odd::Pipe && std::string(c.where) == "out.csv";
    // Opening a pipe for writing waits for a reader, so cat is started in the background first.
    // The closing wait holds the shell until cat has finished, so got.csv is complete when it is
    // compared.
    const auto o = tool((reader ? "cat out.csv > got.csv & " : std::string()) + exe +
                        " export -o out.csv Melodrion.dat" + (reader ? "; wait" : ""));
    expectCatalogueUntouched(c.odd == Odd::HardLinkToRecordFile && c.stays);
    EXPECT_EQ(stillThere(c.where), c.stays);
    if (c.told) {
        // A refusal must show in the exit status and also name both the reason and the file on
        // standard error.
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.err.find(c.told), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(c.where), std::string::npos) << o.err;
    } else {
        EXPECT_EQ(o.status, 0) << o.err;
        // Where the rows can be found depends on the case: in cat's copy for a pipe at the output,
        // nowhere for a device there, and otherwise in out.csv itself.
        if (reader)
            EXPECT_EQ(readFile("got.csv"), rows);
        else if (c.odd == Odd::Device && std::string(c.where) == "out.csv")
            EXPECT_FALSE(fs::exists(at("out.csv.part"))); // written to the device, which took it all
        else
            EXPECT_EQ(readFile("out.csv"), rows);
    }
    // The empty name stands for the working directory, where both out.csv and its prepared file
    // would lie.
    EXPECT_EQ(leftBeside(""), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(at("nowhere.txt"))); // a link leading nowhere is replaced, never followed
}

// Unlike the listing export, a pipe or device at the output is accepted here and stays, so it has
// no message yet stays is true. At the prepared name the same two are replaced by a regular file,
// which then becomes out.csv.
INSTANTIATE_TEST_SUITE_P(
    Names, ToolOdd,
    ::testing::Values(OddCase{"out.csv", Odd::LinkToRecordFile, "is the record file itself", true},
                      OddCase{"out.csv", Odd::HardLinkToRecordFile, "is the record file itself", true},
                      OddCase{"out.csv", Odd::LinkToList, Another, true},
                      OddCase{"out.csv", Odd::DanglingLink, nullptr, false},
                      OddCase{"out.csv", Odd::Pipe, nullptr, true},
                      OddCase{"out.csv", Odd::Folder, "Is a directory", true},
                      OddCase{"out.csv", Odd::Device, nullptr, true},
                      OddCase{"out.csv.part", Odd::LinkToRecordFile, nullptr, false},
                      OddCase{"out.csv.part", Odd::HardLinkToRecordFile, nullptr, false},
                      OddCase{"out.csv.part", Odd::DanglingLink, nullptr, false},
                      OddCase{"out.csv.part", Odd::Pipe, nullptr, false},
                      OddCase{"out.csv.part", Odd::Folder, "Is a directory", true},
                      OddCase{"out.csv.part", Odd::Device, nullptr, false}),
    [](const auto& info) { return caseName(info.param); });

} // namespace
