/*
 * Runs the paste command through scripted scenarios and checks the boxes it raises, the screen and
 * the stored records. Each PasteCase supplies the scripted answers and the box lines expected; the
 * parameterised test builds a five-entry catalogue, queues the answers and filters the transcript
 * with boxes() for comparison. A refused paste has to leave entry 5 as it was, while an accepted
 * one makes it equal to entry 2. A second fixture repeats a plain copy with very high entry
 * numbers.
 */
#include "harness.h"

#include "storage/record_file.h"

#include <filesystem>

using namespace melodrion::testing;
using melodrion::CatalogRecord;
using melodrion::Field;
namespace fs = std::filesystem;

namespace {

// The typed text goes in unchanged, blanks included, so the answer " 2.5 " is expected back with
// its spaces.
std::string pasteInput(const std::string& typed)
{
    return "input title=\"Melodrion 5.0x64: Paste Opus Number\" prompt=\"Enter the Melodrion Number to Paste:\" -> \"" +
           typed + "\"";
}

// Line breaks in text must be spelled as a backslash and a letter, because a box takes one
// transcript line.
std::string msg(const std::string& icon, const std::string& text)
{
    return "message title=\"Melodrion 5.0x64\" icon=" + icon + " buttons=OK default=1 text=\"" + text + "\" -> OK";
}

const std::string Nothing =
    msg("warning", "You have typed Nothing or Zero(s) or hit <Esc>.\\r\\nPlease type a number between 1 and  5");
const std::string NotEmpty =
    msg("warning", "This Opus Number is not empty.\\r\\nFirst Delete it and then use\\r\\nthe Paste command again.");
// Unlike Nothing, which ends the command, this message is followed by the prompt again.
const std::string Range = msg("information", "Please type a number between 1 and  5");

// Keeps transcript order, so comparing the result checks the sequence and number of boxes as well
// as their wording.
std::vector<std::string> boxes(const ScriptRun& r)
{
    std::vector<std::string> out;
    for (const auto& l : r.lines)
        if (l.rfind("message ", 0) == 0 || l.rfind("input ", 0) == 0)
            out.push_back(l);
    return out;
}

const Entry Source{"CD 2", "Brahms", "Symphony 4", "Kleiber", "", "DG"};

struct PasteCase {
    const char* name;
    const char* box; // a box typed into before pasting, or empty
    const char* typed;
    std::vector<std::string> answers;
    std::vector<std::string> boxes; // after the go-to prompt
    bool copied;                    // entry 5 holds a copy of entry 2 afterwards
};

class Paste : public ScenarioTest, public ::testing::WithParamInterface<PasteCase> {};

// Entry 5 is the target: a new entry with a cover note, so only its identity and cover hold text.
TEST_P(Paste, ChecksInOrderAndCopiesIntoTheEntryOnScreen)
{
    const auto& c = GetParam();
    writeCatalog({{"CD 1", "Bach", "", "", "", ""}, Source, {"CD 3", "Mahler", "", "", "", ""},
                  {"CD 4", "Elgar", "", "", "", ""}, {"No", "", "", "", "", "a note"}});
    const CatalogRecord before = entry(5);
    // The answer to the go-to prompt is queued before F4 raises it; the paste answers below
    // likewise precede Shift+F12.
    std::string scenario = "type \"5\"\nkey F4\n";
    if (*c.box)
        scenario += std::string("set ") + c.box + " \"" + c.typed + "\"\n";
    for (const auto& a : c.answers)
        scenario += "type \"" + a + "\"\n";
    scenario += "key Shift+F12\nstate\n";
    auto r = run(scenario);
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto b = boxes(r);
    // Drops the go-to prompt, which the expected lists leave out.
    b.erase(b.begin());
    EXPECT_EQ(b, c.boxes) << r.transcript;
    EXPECT_TRUE(r.has("state frmIstoriki caption=\"Melodrion 5.0x64 - My Music Collection - Opus No:  5  of  5\" "
                      "width=11250 height=5500"));
    // Whole records are compared: a copy must replace even the identity and cover note of entry 5,
    // and a refusal must not store text that was merely set into a box.
    EXPECT_EQ(entry(5), c.copied ? record(Source) : before);
    EXPECT_EQ(entry(2), record(Source));
    // Five records of 455 bytes, 2275 in all: a paste overwrites in place and appends nothing.
    EXPECT_EQ(fs::file_size(m_dir / "Melodrion.dat"), 5u * 455);
    if (c.copied) {
        EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"Brahms\" visible=1 enabled=1"));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, Paste, ::testing::Values(
    PasteCase{"Nothing", "", "", {""}, {pasteInput(""), Nothing}, false},
    PasteCase{"Zero", "", "", {"0"}, {pasteInput("0"), Nothing}, false},
    PasteCase{"TwoZeros", "", "", {"00"}, {pasteInput("00"), Nothing}, false},
    PasteCase{"ThreeZeros", "", "", {"000"}, {pasteInput("000"), Nothing}, false},
    PasteCase{"FourZeros", "", "", {"0000"}, {pasteInput("0000"), Nothing}, false},
    PasteCase{"FiveZeros", "", "", {"00000"}, {pasteInput("00000"), Nothing}, false},
    PasteCase{"SixZerosAskAgain", "", "", {"000000", "2"}, {pasteInput("000000"), Range, pasteInput("2")}, true},
    PasteCase{"Copies", "", "", {"2"}, {pasteInput("2")}, true},
    PasteCase{"HalfToEven", "", "", {" 2.5 "}, {pasteInput(" 2.5 ")}, true},
    PasteCase{"NotANumberAsksAgain", "", "", {"abc", ""}, {pasteInput("abc"), Range, pasteInput(""), Nothing}, false},
    PasteCase{"NegativeAsksAgain", "", "", {"-3", "2"}, {pasteInput("-3"), Range, pasteInput("2")}, true},
    PasteCase{"AboveTheCountAsksAgain", "", "", {"6", ""}, {pasteInput("6"), Range, pasteInput(""), Nothing}, false},
    PasteCase{"TooLargeAsksAgain", "", "", {"99999999999", ""},
              {pasteInput("99999999999"), Range, pasteInput(""), Nothing}, false},
    PasteCase{"IdentityTypedIsReplaced", "txtEpo", "LP 7", {"2"}, {pasteInput("2")}, true},
    PasteCase{"ABlankComposerIsNotEmpty", "txtOno", " ", {"2"}, {pasteInput("2"), NotEmpty}, false},
    PasteCase{"ATitleIsNotEmpty", "txtTitlos", "x", {"2"}, {pasteInput("2"), NotEmpty}, false},
    PasteCase{"AnOrchestraIsNotEmpty", "txtAlloi", "x", {"2"}, {pasteInput("2"), NotEmpty}, false},
    PasteCase{"SoloistsAreNotEmpty", "txtEkdot", "x", {"2"}, {pasteInput("2"), NotEmpty}, false},
    // The zeros are answered before the boxes are looked at.
    PasteCase{"ZerosComeBeforeNotEmpty", "txtOno", "x", {"0"}, {pasteInput("0"), Nothing}, false}),
    [](const auto& info) { return std::string(info.param.name); });

class PasteLarge : public ScenarioTest {};

// The target and the source lie beyond the 16 bits an entry number once had to fit.
TEST_F(PasteLarge, WorksForEveryEntryNumber)
{
    constexpr int Count = 40000;
    CatalogRecord blank;
    blank.makeNew();
    std::string bytes;
    bytes.reserve(static_cast<size_t>(Count) * 455);
    for (int i = 0; i < Count; ++i)
        bytes.append(blank.bytes(), 455);
    const CatalogRecord source = record({"LP 33000", "Schubert", "Winterreise", "", "Fischer-Dieskau", "EMI"});
    // Entries count from 1, so entry 33000 starts at byte 32999 * 455 = 15014545; the replacement
    // has the same length, which keeps later entries in place.
    bytes.replace(static_cast<size_t>(33000 - 1) * 455, 455, source.bytes(), 455);
    writeFile("Melodrion.dat", bytes);

    auto r = run("type \"40000\"\nkey F4\ntype \"33000\"\nclick cmdPaste\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has("state frmIstoriki caption=\"Melodrion 5.0x64 - My Music Collection - Opus No:  40000  of  "
                      "40000\" width=11250 height=5500"));
    // The go-to prompt and the paste prompt; a refusal would add a message box.
    EXPECT_EQ(boxes(r).size(), 2u) << r.transcript;
    EXPECT_EQ(entry(40000), source);
    EXPECT_EQ(entry(33000), source);
}

} // namespace
