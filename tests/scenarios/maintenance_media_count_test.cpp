/*
 * Checks the command that counts media by walking the catalogue and comparing identities.
 * Neighbouring records with the same first seven characters are one medium, and a filter narrows
 * the count to media whose first record contains it. A table gives catalogues with their expected
 * total and status lines; separate tests cover cancelling, unsaved typing and a very large
 * catalogue.
 */
#include "harness.h"

#include <string>
#include <vector>

using namespace melodrion::testing;

namespace {

const std::string Title = "Melodrion 5.0x64 - Media Counting";
const std::string Question =
    "message title=\"" + Title +
    "\" icon=question buttons=OKCancel default=1 text=\"To use the Media Counting command with success, you must "
    "have first:\\r\\na) Used the 'Sort by Identity' command\\r\\nb) Used a No0000 type Identification "
    "Number\\r\\nShall I begin the media counting now?\" -> ";
const std::string FilterInput = "input title=\"" + Title +
                                "\" prompt=\"Type the Special Character(s) you used in Identity or\\r\\nClick on "
                                "<Cancel> to Count the Entire Collection:\" -> \"";

// An empty filter ends the sentence with a full stop; otherwise a second line names the filter.
std::string report(int count, const std::string& filter)
{
    std::string text = "You have catalogued < " + std::to_string(count) + " >  Media (CDs, DVDs, LPs, Tapes)";
    text += filter.empty() ? "." : "\\r\\nthat contain the Special Character(s) <" + filter + ">.";
    return "message title=\"" + Title + "\" icon=information buttons=OK default=1 text=\"" + text + "\" -> OK";
}

// The first number is the record reached, the second the media counted so far.
std::string progress(int entry, int count)
{
    return "status frmIstoriki 2 \"Examined ... Opus Number < " + std::to_string(entry) + " > ... and Counted < " +
           std::to_string(count) + " >  Media (CDs, DVDs, LPs, Tapes).\"";
}

// Only the identity matters for the count; the other fields are the same in each record.
std::vector<Entry> identities(const std::vector<std::string>& ids)
{
    std::vector<Entry> out;
    for (const auto& id : ids)
        out.push_back({id, "Composer", "Title", "", "", ""});
    return out;
}

// Gives a script, not a number: the answers to the question and the filter prompt are queued
// before the click that uses them.
std::string count(const std::string& filter)
{
    return "press OK\ntype \"" + filter + "\"\nclick mnuCountMedia\nstate\n";
}

// One row of the table. The progress lines are listed without the empty one that clears the
// status, which the test takes off before comparing.
struct Catalogue {
    const char* name;
    std::vector<std::string> identities;
    std::string filter;
    int media;
    std::vector<std::string> progress; // the status lines, in order, before the empty one
};

class MediaCounting : public ScenarioTest, public ::testing::WithParamInterface<Catalogue> {};

TEST_P(MediaCounting, CountsTheMediaByTheirFirstSevenCharacters)
{
    const Catalogue& c = GetParam();
    writeCatalog(identities(c.identities));
    auto r = run(count(c.filter));
    ASSERT_EQ(r.status, 0) << r.transcript;
    const int n = static_cast<int>(c.identities.size());
    EXPECT_TRUE(r.has(Question + "OK")) << r.transcript;
    EXPECT_TRUE(r.has(FilterInput + c.filter + "\"")) << r.transcript;
    EXPECT_TRUE(r.has(report(c.media, c.filter))) << r.transcript;

    auto status = r.starting("status frmIstoriki 2 ");
    ASSERT_FALSE(status.empty()) << r.transcript;
    // The last status line must be the empty one; it is removed so that the rest can be compared
    // with the row as a whole.
    EXPECT_EQ(status.back(), "status frmIstoriki 2 \"\"");
    status.pop_back();
    EXPECT_EQ(status, c.progress) << r.transcript;
    // The progress is cleared after the report.
    EXPECT_GT(r.find("status frmIstoriki 2 \"\""), r.find(report(c.media, c.filter)));

    // Every entry passes across the window on the way.
    for (int i = 2; i <= n; ++i)
        EXPECT_TRUE(r.has(caption(i, n))) << i;
    // Without a filter the last entry stays on screen, with one entry 1 comes back.
    const int shown = c.filter.empty() ? n : 1;
    // Records are numbered from 1, hence shown - 1 for the identity below. The cut at 20 drops the
    // front of the caption line and keeps the text that the state line repeats after "caption=".
    auto states = r.starting("state frmIstoriki ");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].rfind("state frmIstoriki caption=" + caption(shown, n).substr(20), 0), 0u) << states[0];
    EXPECT_TRUE(r.has("control frmIstoriki.txtEpo text=\"" + c.identities[shown - 1] + "\" visible=1 enabled=1"))
        << r.transcript;
}

// Without a filter a medium is counted when the next one begins or the catalogue ends: identities
// 1, 1, 2 give (3, 1) and then (3, 2). With a filter there is a line for each record, and a match
// in a later record of the same medium does not count, so LP, CD, CD with the first two on one
// medium gives 0, 0, 1. A record reading "~~~" counts as a medium of its own and splits its
// neighbours.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, MediaCounting,
    ::testing::Values(
        Catalogue{"TwoEntriesOfOneMediumThenAnother", {"No0001 a", "No0001 b", "No0002 a"}, "", 2,
                  {progress(3, 1), progress(3, 2)}},
        Catalogue{"TheSeventhCharacterCounts", {"No0001a", "No0001b"}, "", 2, {progress(2, 1), progress(2, 2)}},
        Catalogue{"OutOfOrderCountsThree", {"No0001 a", "No0002 a", "No0001 b"}, "", 3,
                  {progress(2, 1), progress(3, 2), progress(3, 3)}},
        Catalogue{"OneEntryIsOneMedium", {"No0001 a"}, "", 1, {progress(1, 1)}},
        Catalogue{"ADeletedEntrySplitsAMedium", {"No0001 a", "~~~", "No0001 b"}, "", 3,
                  {progress(2, 1), progress(3, 2), progress(3, 3)}},
        Catalogue{"AFilterLooksAtTheFirstEntryOfEachMedium", {"No0001 LP", "No0001 CD", "No0002 CD"}, "CD", 1,
                  {progress(1, 0), progress(2, 0), progress(3, 1)}},
        Catalogue{"AFilterCountsTheFirstEntry", {"No0001 CD", "No0001 CD", "No0002 LP"}, "CD", 1,
                  {progress(1, 1), progress(2, 1), progress(3, 1)}},
        Catalogue{"AFilterIsCaseSensitive", {"No0001 cd", "No0002 CD"}, "CD", 1,
                  {progress(1, 0), progress(2, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

class MediaCountingCommand : public ScenarioTest {};

// Cancel at the question ends the command before the filter prompt and before any record is moved
// to, so the unsaved text is still in its box.
TEST_F(MediaCountingCommand, CancelChangesNothing)
{
    writeCatalog(identities({"No0001 a", "No0002 a"}));
    auto r = run("set txtOno \"Typed\"\npress Cancel\nclick mnuCountMedia\nstate\n");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_TRUE(r.has(Question + "Cancel")) << r.transcript;
    EXPECT_TRUE(r.starting("input ").empty());
    EXPECT_TRUE(r.starting("status ").empty());
    EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"Typed\" visible=1 enabled=1")) << r.transcript;
}

// The walk loads other records into the window, which replaces the typed text without saving it.
// The box shows the stored composer again and the file is the same byte for byte.
TEST_F(MediaCountingCommand, TypingNotSavedIsLostAndNothingIsWritten)
{
    writeCatalog(identities({"No0001 a", "No0002 a"}));
    const std::string before = readFile("Melodrion.dat");
    auto r = run("set txtOno \"Typed\"\n" + count(""));
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_EQ(readFile("Melodrion.dat"), before);
    EXPECT_TRUE(r.has("control frmIstoriki.txtOno text=\"Composer\" visible=1 enabled=1")) << r.transcript;
}

// More entries than a 16-bit counter holds are still all counted.
TEST_F(MediaCountingCommand, ACatalogueBeyond32767EntriesIsCountedWhole)
{
    // 33000 records of one medium and two more make 33002 records and 3 media, so the last
    // progress line needs a record number above 32767.
    std::vector<std::string> ids(33000, "No0001 a");
    ids.push_back("No0002 a");
    ids.push_back("No0003 a");
    writeCatalog(identities(ids));
    auto r = run(count(""));
    // Prints the last line only, since the transcript of a walk through 33002 records would be far
    // too long.
    ASSERT_EQ(r.status, 0) << r.lines.back();
    EXPECT_TRUE(r.has(report(3, ""))) << r.lines.back();
    EXPECT_TRUE(r.has(progress(33002, 3)));
}

} // namespace
