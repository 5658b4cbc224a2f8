#include "multi_search.h"

#include "frm_multi.h"
#include "skip_on_failure.h"

#include "framework/application.h"
#include "framework/codepage.h"
#include "framework/file_set.h"
#include "framework/text_files.h"
#include "framework/write_steps.h"
#include "multi/frm_multi_names.h"
#include "platform/platform.h"
#include "search/find_family.h"
#include "search/search_fields.h"
#include "platform/number_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <optional>
#include <thread>
#include <unistd.h>

namespace melodrion {

namespace {

using F = Field;

constexpr const char* ComposerAnd = "Search for Composer and:";
constexpr const char* AndIdentityText = "and Identity text:";
constexpr const char* AndIdentityPiece = " and Identity text ";

// The multi window's box titles are written here without the product title that opens them.
std::string boxTitle(const std::string& title) { return std::string(ProductTitle) + ": " + title; }

SearchMember find(const char* menu, const char* title, const char* prompt, const char* prefix, const char* label)
{
    return {.menu = menu, .inputs = {{boxTitle(title), prompt, prefix}}, .label = label};
}

SearchMember seek(const char* menu, std::vector<SearchInput> inputs, const char* refusal, const char* label)
{
    for (auto& in : inputs)
        in.title = boxTitle(in.title);
    return {.menu = menu, .inputs = std::move(inputs), .refusal = refusal, .label = label};
}

std::vector<SearchMember> buildFamily()
{
    using namespace multi_window;
    std::vector<SearchMember> family = {
        find(FindIdentityItem, "Find Identity", "Find Identity:", "Identity ", "Searching for Identity:"),
        find(FindComposerItem, "Find Composer", "Find Composer:", "Composer ", "Searching for Composer:"),
        find(FindTitleItem, "Find Title", "Find Title:", "Text title ", "Searching for Title:"),
        find(FindOrchestraItem, "Find Orchestra/Conductor", "Find Orchestra/Conductor:",
             "Orchestra/Conductor ", "Searching for Orchestra/Conductor:"),
        find(FindSoloistsItem, "Find Soloist", "Find Soloist:", "Soloist ", "Searching for Soloist:"),
        find(FindCoverItem, "Find Text in Cover", "Find Text in Cover:", "Cover text ",
             "Searching for Text in Cover:"),
        find(FindAnyNameItem, "Find Any Name",
             "Find Any Name in Composer or Title or Orchestra/Conductor or Soloist Text Box:", "Name ", "Searching for Any Name:"),

        seek(SeekComposerTitleItem,
             {{"Search for Composer and Title", ComposerAnd, "Composer "},
              {"Search for Title and Composer", "and Title:", " and Title text "}},
             "Please type both the name of the Composer and the Title text", "Searching for Composer and Title:"),
        seek(SeekTitleOrchestraItem,
             {{"Search for Title and Orchestra", "Search for Title and:", "Title text "},
              {"Search for Orchestra and Title", "and Orchestra/Conductor:",
               " and Orchestra/Conductor "}},
             "Please type both the Title text and the Orchestra/Conductor",
             "Searching for Title and Orchestra/Conductor:"),
        seek(SeekOrchestraSoloistsItem,
             {{"Search for Orchestra and Soloist", "Search for Orchestra/Conductor and:",
               "Orchestra/Conductor "},
              {"Search for Soloist and Orchestra", "and Soloist:", " and Soloist "}},
             "Please type both the Orchestra/Conductor and Soloist Names",
             "Searching for Orchestra/Conductor and Soloist:"),
        seek(SeekTitleSoloistsItem,
             {{"Search for Title and Soloist", "Search for Title and:", "Text title "},
              {"Search for Soloist and Title", "and Soloist:", " and Soloist "}},
             "Please type both the Title text and the Name of the Soloist", "Searching for Title and Soloist:"),
        seek(SeekComposerOrchestraItem,
             {{"Search for Composer and Orchestra", ComposerAnd, "Composer "},
              {"Search for Orchestra and Composer", "and Orchestra/Conductor:",
               " and Orchestra/Conductor "}},
             "Please type both the Composer and Orchestra/Conductor Names",
             "Searching for Composer and Orchestra/Conductor:"),
        seek(SeekComposerSoloistsItem,
             {{"Search for Composer and Soloist", ComposerAnd, "Composer "},
              {"Search for Soloist and Composer", "and Soloist:", " and Soloist "}},
             "Please type both Composer and Soloist Names", "Searching for Composer and Soloist:"),

        seek(LookupComposerItem,
             {{"Search Composer and Identity", ComposerAnd, "Composer "},
              {"Search Identity and Composer", AndIdentityText, AndIdentityPiece}},
             "Please type both the name of the Composer and the Identity text",
             "Searching for Composer and Identity text:"),
        seek(LookupTitleItem,
             {{"Search Title and Identity", "Search for Title text and:", "Title text "},
              {"Search Identity and Title", AndIdentityText, AndIdentityPiece}},
             "Please type both the Title text and the Identity text", "Searching for Title text and Identity text:"),
        seek(LookupOrchestraItem,
             {{"Search Orchestra and Identity", "Search for Orchestra/Conductor and:",
               "Orchestra/Conductor "},
              {"Search Identity and Orchestra", AndIdentityText, AndIdentityPiece}},
             "Please type both the name of the Orchestra/Conductor and the Identity text",
             "Searching for Orchestra/Conductor and Identity text:"),
        seek(LookupSoloistsItem,
             {{"Search Soloist and Identity", "Search for Soloist and:", "Soloist "},
              {"Search Identity and Soloist", AndIdentityText, AndIdentityPiece}},
             "Please type both the name of the Soloist and the Identity text",
             "Searching for Soloist and Identity text:"),
        seek(LookupCoverItem,
             {{"Search Cover and Identity", "Search for Cover text and:", "Cover text "},
              {"Search Identity and Cover", AndIdentityText, AndIdentityPiece}},
             "Please type both the Cover text and the Identity text", "Searching for Cover text and Identity text:"),

        seek(IdSearchComposerTitleItem,
             {{"Search Composer, Title, Id.", ComposerAnd, "Composer "},
              {"Search Title, Composer, Id.", "Search for Title text and:", " and Title "},
              {"Search Id., Composer, Title", AndIdentityText, AndIdentityPiece}},
             "Please type the name of the Composer, the Title text and the Identity text",
             "Searching for Composer and Title text and Identity text:"),
        seek(IdSearchComposerOrchestraItem,
             {{"Search Composer, Orchestra, Id.", ComposerAnd, "Composer "},
              {"Search Orchestra, Composer, Id.", "Search for Orchestra and:", " and Orchestra "},
              {"Search Id., Composer, Orchestra", AndIdentityText, AndIdentityPiece}},
             "Please type the name of the Composer, the Orchestra and the Identity text",
             "Searching for Composer and Orchestra and Identity text:"),
        seek(IdSearchComposerSoloistItem,
             {{"Search Composer, Soloist, Id.", ComposerAnd, "Composer "},
              {"Search Soloist, Composer, Id.", "Search for Soloist and:", " and Soloist "},
              {"Search Id., Composer, Soloist", AndIdentityText, AndIdentityPiece}},
             "Please type the name of the Composer, the Soloist and the Identity text",
             "Searching for Composer and Soloist and Identity text:"),
        seek(IdSearchComposerCoverItem,
             {{"Search Composer, Cover, Id.", ComposerAnd, "Composer "},
              {"Search Cover, Composer, Id.", "Search for Cover text and:", " and Cover text "},
              {"Search Id., Composer, Cover", AndIdentityText, AndIdentityPiece}},
             "Please type the name of the Composer, the Cover text and the Identity text",
             "Searching for Composer and Cover text and Identity text:"),
    };
    takeSearchFields(family);
    for (auto& m : family) {
        const std::string menu = m.menu;
        // Any Name looks in the identity too, though its prompt does not say so, and not in the
        // record window's order.
        if (menu == FindAnyNameItem)
            m.inputs[0].fields = {F::Identity, F::Composer, F::Title, F::Orchestra, F::Soloists};
        m.createsShortFile = menu == FindComposerItem;
        m.emptiesLabel = menu == FindOrchestraItem || menu == FindCoverItem;
        m.pageYesDisablesPrint = menu == FindSoloistsItem;
        m.lastMatchYesKeepsPrint = menu == SeekOrchestraSoloistsItem || menu == SeekComposerOrchestraItem;
    }
    return family;
}


// A page printed in a run: a printer failure does not stop the run but is told, once a page.
void printPage(FrmMulti& w)
{
    Application& app = w.app();
    bool told = false;
    auto tell = [&](const Failure& f) {
        if (!told)
            message(app, "The page could not be printed:\r\n" + std::string(f.what()), MsgIcon::Error);
        told = true;
    };
    try {
        w.PrintRecords();
    } catch (const Failure& f) {
        tell(f);
    } catch (const std::exception&) {
    }
    w.ClearArrays();
    try {
        app.platform().printer().endDoc();
    } catch (const Failure& f) {
        tell(f);
    } catch (const std::exception&) {
    }
}

// Only a file is removed: a folder of the user's that stands where a result file goes is left alone,
// and the first page saved then reports it. A file the folder does not let go (a read-only folder)
// is emptied instead, so that this search's pages never follow an earlier search's.
//
// The system frees a removed file's pages when its last handle is closed, which takes a while for
// the results of a large search: a handle is kept over the removal and closed on a thread of its
// own, so that the new search does not wait for it.
void removeFile(const std::filesystem::path& path)
{
    struct stat before {};
    // Only a file is opened (a device or a pipe in its place is not), and without waiting.
    const bool file = ::lstat(path.c_str(), &before) == 0 && S_ISREG(before.st_mode);
    const int held = file ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK) : -1;
    const auto closeAside = [held] {
        if (held < 0)
            return;
        try {
            std::thread([held] { ::close(held); }).detach();
        } catch (...) {
            ::close(held);
        }
    };
    if (steps::unlink(path.c_str()) == 0 || errno == ENOENT) {
        closeAside();
        return;
    }
    if (held >= 0)
        ::close(held);
    if (!file)
        return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
        steps::ftruncate(fd, 0, path.c_str());
        ::close(fd);
    }
}

// The question asked after the last match, for the page on screen.
void lastPage(FrmMulti& w, const SearchMember& m, bool matchAtLastEntry)
{
    Application& app = w.app();
    MsgResult answer = message(app, "Shall I print the Last Opus Numbers?", MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgResult::Yes) {
        w.page().label(m.label);
        printPage(w);
        skipIfItFails([&] { w.drawing().clear(); });
        if (!(matchAtLastEntry && m.lastMatchYesKeepsPrint))
            w.setMenuEnabled(multi_window::PrintShownItem, false);
    } else if (answer == MsgResult::No) {
        skipIfItFails([&] { exportAndTell(w); });
        w.setMenuEnabled(multi_window::SaveShownItem, false);
    }
    w.showCA();
}

} // namespace

const std::vector<SearchMember>& multiFamily()
{
    static const std::vector<SearchMember> family = buildFamily();
    return family;
}

namespace {

// Every search starts with result files of its own: the last search's are removed and the new ones
// created empty.
void renewResultFiles(FrmMulti& w, const SearchMember& m)
{
    const PathMap& paths = w.app().paths();
    // Both go, or after a kill neither keeps a page the other lacks.
    removeTogether({paths.host(LongResultFile), paths.host(ShortResultFile)}, removeFile);
    w.setStatus(2, "");
    skipIfItFails([&] { createFile(paths.host(LongResultFile)); });
    if (m.createsShortFile)
        skipIfItFails([&] { createFile(paths.host(ShortResultFile)); });
}

// The window emptied for the search, Print Shown and Save Shown offered.
void clearForSearch(FrmMulti& w, const SearchMember& m)
{
    w.setMenuEnabled(multi_window::PrintShownItem, true);
    w.setMenuEnabled(multi_window::SaveShownItem, true);
    w.ClearArrays();
    w.drawing().clear();
    if (m.emptiesLabel)
        w.page().beginSearch("");
    else
        w.page().beginSearch();
    w.cursor().beginSearch();
}

void withdrawShownCommands(FrmMulti& w)
{
    w.setMenuEnabled(multi_window::PrintShownItem, false);
    w.setMenuEnabled(multi_window::SaveShownItem, false);
}

void tellNotFound(FrmMulti& w, const SearchMember& m, const std::vector<Probe>& probes)
{
    std::string text;
    for (std::size_t i = 0; i < probes.size(); ++i)
        text.append(m.inputs[i].notFoundPiece).append(probes[i].text);
    text.append(probes.size() == 1 ? " was Not Found" : " were Not Found");
    message(w.app(), text, MsgIcon::Information);
    w.showCA();
    withdrawShownCommands(w);
}

// The question after a full page: print it, save it, or stop the search there (false), the page
// staying for Print Shown and Save Shown.
bool askAboutFullPage(FrmMulti& w, const SearchMember& m)
{
    const MsgResult answer =
        message(w.app(), "Shall I print these Opus Numbers?", MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgResult::Yes) {
        w.page().label(m.label);
        printPage(w);
        w.drawing().clear();
        if (m.pageYesDisablesPrint)
            w.setMenuEnabled(multi_window::PrintShownItem, false);
    } else if (answer == MsgResult::No) {
        skipIfItFails([&] { exportAndTell(w); });
        w.ClearArrays();
        w.drawing().clear();
    } else {
        return false;
    }
    return true;
}

// The entries a search's caption follows among those the look-ahead ruled out.
constexpr std::int64_t CaptionEvery = 4096;

// A read of the record file that fails stops the search where it stands, told with the file and
// the reason: an entry that cannot be read is not one that does not match. What is listed stays
// for Print Shown and Save Shown, as when the search is stopped at a page.
void tellUnreadable(FrmMulti& w, const Failure& f)
{
    std::error_code ec;
    const auto file = std::filesystem::absolute(w.app().paths().host(RecordFileName), ec).lexically_normal();
    message(w.app(),
            "The search stopped at Opus Number " + numberText(w.cursor().searched()) + ": the record file " +
                codepage::fromUtf8(file.string()) + " could not be read (" + f.what() + ")",
            MsgIcon::Error);
    w.showCA();
}

} // namespace

void runMultiSearch(FrmMulti& w, const SearchMember& m)
{
    renewResultFiles(w, m);
    // The pages saved from here to the search's end go through one open set of the result files.
    struct HeldResults {
        FrmMulti& w;
        ~HeldResults() { w.releaseResultFiles(); }
    } held{w};
    w.holdResultFiles();
    clearForSearch(w, m);

    const auto probes = askSearchTexts(w.app(), m);
    if (!probes) {
        withdrawShownCommands(w);
        return;
    }

    Platform& platform = w.app().platform();
    std::optional<MatchWalk> walk;
    try {
        walk.emplace(w.cursor(), *probes);
    } catch (const Failure& f) {
        tellUnreadable(w, f);
        return;
    }
    bool matchSeen = false;
    int listedOnPage = 0;
    std::int64_t from = 1;
    for (;;) {
        std::int64_t pos = 0;
        try {
            pos = walk->next(from, [&w, &platform, count = walk->count()](std::int64_t at, bool read) {
                // The caption is drawn for the entries a person could see it change on: an entry the
                // walk reads and compares (the look-ahead has not ruled it out), and one in
                // CaptionEvery of the others, each only when the screen would show it; and the whole
                // count at the end. The entries ruled out pass by the million a second; drawing each
                // only made the walk wait for the screen.
                if (at > count || ((read || at % CaptionEvery == 0) && platform.frameDue()))
                    w.ShowSRN();
            });
        } catch (const Failure& f) {
            tellUnreadable(w, f);
            return;
        }
        if (pos == 0) {
            if (matchSeen)
                lastPage(w, m, false);
            else
                tellNotFound(w, m, *probes);
            return;
        }
        matchSeen = true;
        ++listedOnPage;
        walk->take(pos);
        skipIfItFails([&] { w.listRecordBuffer(); });
        if (listedOnPage == FrmMulti::PageRows) {
            if (!askAboutFullPage(w, m))
                return;
            listedOnPage = 0;
        } else if (pos == walk->count()) {
            lastPage(w, m, true);
            return;
        }
        from = static_cast<std::int64_t>(w.cursor().number()) + 1;
    }
}

void installMultiSearches(FrmMulti& w)
{
    for (const auto& m : multiFamily())
        w.onClick(m.menu, [&w, &m] { runMultiSearch(w, m); });
}

} // namespace melodrion
