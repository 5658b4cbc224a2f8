#include "multi_search.h"

#include "frm_multi.h"
#include "skip_on_failure.h"

#include "framework/application.h"
#include "framework/file_set.h"
#include "framework/text_files.h"
#include "framework/write_steps.h"
#include "multi/frm_multi_names.h"
#include "platform/platform.h"
#include "search/find_family.h"
#include "search/match.h"
#include "search/matches_ahead.h"
#include "storage/record_scanner.h"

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

SearchMember find(const char* menu, const char* title, const char* prompt, std::vector<Field> fields,
                  const char* prefix, const char* label)
{
    return {.menu = menu, .inputs = {{boxTitle(title), prompt, std::move(fields), prefix}}, .label = label};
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
        find(FindIdentityItem, "Find Identity", "Find Identity:", {F::Identity}, "Identity ", "Searching for Identity:"),
        find(FindComposerItem, "Find Composer", "Find Composer:", {F::Composer}, "Composer ", "Searching for Composer:"),
        find(FindTitleItem, "Find Title", "Find Title:", {F::Title}, "Text title ", "Searching for Title:"),
        find(FindOrchestraItem, "Find Orchestra/Conductor", "Find Orchestra/Conductor:", {F::Orchestra},
             "Orchestra/Conductor ", "Searching for Orchestra/Conductor:"),
        find(FindSoloistsItem, "Find Soloist", "Find Soloist:", {F::Soloists}, "Soloist ", "Searching for Soloist:"),
        find(FindCoverItem, "Find Text in Cover", "Find Text in Cover:", {F::Cover}, "Cover text ",
             "Searching for Text in Cover:"),
        find(FindAnyNameItem, "Find Any Name",
             "Find Any Name in Composer or Title or Orchestra/Conductor or Soloist Text Box:",
             {F::Identity, F::Composer, F::Title, F::Orchestra, F::Soloists}, "Name ", "Searching for Any Name:"),

        seek(SeekComposerTitleItem,
             {{"Search for Composer and Title", ComposerAnd, {F::Composer}, "Composer "},
              {"Search for Title and Composer", "and Title:", {F::Title}, " and Title text "}},
             "Please type both the name of the Composer and the Title text", "Searching for Composer and Title:"),
        seek(SeekTitleOrchestraItem,
             {{"Search for Title and Orchestra", "Search for Title and:", {F::Title}, "Title text "},
              {"Search for Orchestra and Title", "and Orchestra/Conductor:", {F::Orchestra},
               " and Orchestra/Conductor "}},
             "Please type both the Title text and the Orchestra/Conductor",
             "Searching for Title and Orchestra/Conductor:"),
        seek(SeekOrchestraSoloistsItem,
             {{"Search for Orchestra and Soloist", "Search for Orchestra/Conductor and:", {F::Orchestra},
               "Orchestra/Conductor "},
              {"Search for Soloist and Orchestra", "and Soloist:", {F::Soloists}, " and Soloist "}},
             "Please type both the Orchestra/Conductor and Soloist Names",
             "Searching for Orchestra/Conductor and Soloist:"),
        seek(SeekTitleSoloistsItem,
             {{"Search for Title and Soloist", "Search for Title and:", {F::Title}, "Text title "},
              {"Search for Soloist and Title", "and Soloist:", {F::Soloists}, " and Soloist "}},
             "Please type both the Title text and the Name of the Soloist", "Searching for Title and Soloist:"),
        seek(SeekComposerOrchestraItem,
             {{"Search for Composer and Orchestra", ComposerAnd, {F::Composer}, "Composer "},
              {"Search for Orchestra and Composer", "and Orchestra/Conductor:", {F::Orchestra},
               " and Orchestra/Conductor "}},
             "Please type both the Composer and Orchestra/Conductor Names",
             "Searching for Composer and Orchestra/Conductor:"),
        seek(SeekComposerSoloistsItem,
             {{"Search for Composer and Soloist", ComposerAnd, {F::Composer}, "Composer "},
              {"Search for Soloist and Composer", "and Soloist:", {F::Soloists}, " and Soloist "}},
             "Please type both Composer and Soloist Names", "Searching for Composer and Soloist:"),

        seek(LookupComposerItem,
             {{"Search Composer and Identity", ComposerAnd, {F::Composer}, "Composer "},
              {"Search Identity and Composer", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type both the name of the Composer and the Identity text",
             "Searching for Composer and Identity text:"),
        seek(LookupTitleItem,
             {{"Search Title and Identity", "Search for Title text and:", {F::Title}, "Title text "},
              {"Search Identity and Title", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type both the Title text and the Identity text", "Searching for Title text and Identity text:"),
        seek(LookupOrchestraItem,
             {{"Search Orchestra and Identity", "Search for Orchestra/Conductor and:", {F::Orchestra},
               "Orchestra/Conductor "},
              {"Search Identity and Orchestra", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type both the name of the Orchestra/Conductor and the Identity text",
             "Searching for Orchestra/Conductor and Identity text:"),
        seek(LookupSoloistsItem,
             {{"Search Soloist and Identity", "Search for Soloist and:", {F::Soloists}, "Soloist "},
              {"Search Identity and Soloist", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type both the name of the Soloist and the Identity text",
             "Searching for Soloist and Identity text:"),
        seek(LookupCoverItem,
             {{"Search Cover and Identity", "Search for Cover text and:", {F::Cover}, "Cover text "},
              {"Search Identity and Cover", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type both the Cover text and the Identity text", "Searching for Cover text and Identity text:"),

        seek(IdSearchComposerTitleItem,
             {{"Search Composer, Title, Id.", ComposerAnd, {F::Composer}, "Composer "},
              {"Search Title, Composer, Id.", "Search for Title text and:", {F::Title}, " and Title "},
              {"Search Id., Composer, Title", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type the name of the Composer, the Title text and the Identity text",
             "Searching for Composer and Title text and Identity text:"),
        seek(IdSearchComposerOrchestraItem,
             {{"Search Composer, Orchestra, Id.", ComposerAnd, {F::Composer}, "Composer "},
              {"Search Orchestra, Composer, Id.", "Search for Orchestra and:", {F::Orchestra}, " and Orchestra "},
              {"Search Id., Composer, Orchestra", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type the name of the Composer, the Orchestra and the Identity text",
             "Searching for Composer and Orchestra and Identity text:"),
        seek(IdSearchComposerSoloistItem,
             {{"Search Composer, Soloist, Id.", ComposerAnd, {F::Composer}, "Composer "},
              {"Search Soloist, Composer, Id.", "Search for Soloist and:", {F::Soloists}, " and Soloist "},
              {"Search Id., Composer, Soloist", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type the name of the Composer, the Soloist and the Identity text",
             "Searching for Composer and Soloist and Identity text:"),
        seek(IdSearchComposerCoverItem,
             {{"Search Composer, Cover, Id.", ComposerAnd, {F::Composer}, "Composer "},
              {"Search Cover, Composer, Id.", "Search for Cover text and:", {F::Cover}, " and Cover text "},
              {"Search Id., Composer, Cover", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type the name of the Composer, the Cover text and the Identity text",
             "Searching for Composer and Cover text and Identity text:"),
    };
    for (auto& m : family) {
        const std::string menu = m.menu;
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0)
        ::close(fd);
}

// The question asked after the last match, for the page on screen.
void lastPage(FrmMulti& w, const SearchMember& m, bool matchAtLastEntry)
{
    Application& app = w.app();
    MsgResult answer = message(app, "Shall I print the Last Opus Numbers?", MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgResult::Yes) {
        w.SearchLabel = m.label;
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
    w.PageCounter = 0;
    if (m.emptiesLabel)
        w.SearchLabel.clear();
    w.SearchCounter = 0;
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
        w.SearchLabel = m.label;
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

// The walk of a search through the catalogue, counting every entry it passes in the caption. An
// entry that cannot be read matches nothing.
class MatchWalk {
public:
    MatchWalk(FrmMulti& w, const std::vector<Probe>& probes)
        : m_w(w), m_platform(w.app().platform()), m_probes(probes), m_count(w.RecordCount)
    {
        skipIfItFails([&] { m_scanner.emplace(w.recordFile()); });
        m_ahead.emplace(w.recordFile(), probes, m_count);
    }

    // The next match from entry `from` on, or 0 once the walk has passed the last entry (the
    // position past it is counted too).
    std::int64_t next(std::int64_t from)
    {
        for (std::int64_t pos = from; pos <= m_count + 1; ++pos) {
            if (++m_w.SearchCounter == m_count + 1)
                --m_w.SearchCounter;
            if (pos > m_count) {
                m_w.ShowSRN();
                return 0;
            }
            const bool mayMatch = m_scanner && m_ahead->mayMatch(pos);
            // The caption is drawn for the entries a person could see it change on: an entry the
            // walk reads and compares (the look-ahead has not ruled it out), and one in CaptionEvery
            // of the others, each only when the screen would show it. The entries ruled out pass by
            // the million a second; drawing each only made the walk wait for the screen.
            if ((mayMatch || pos % CaptionEvery == 0) && m_platform.frameDue())
                m_w.ShowSRN();
            bool match = false;
            if (mayMatch)
                skipIfItFails([&] {
                    match = entryMatches(m_scanner->entry(static_cast<std::int32_t>(pos)), m_probes);
                    m_scanner->prefetch(static_cast<std::int32_t>(m_ahead->following(pos)));
                });
            if (match)
                return pos;
        }
        return 0;
    }

    // Lists the match at `pos` from where the walk just saw it, as ShowCR would read it.
    void list(std::int64_t pos)
    {
        skipIfItFails([&] {
            std::memcpy(m_w.RecordBuffer.bytes(), m_scanner->entry(static_cast<std::int32_t>(pos)), RecordLength);
            m_w.listRecordBuffer();
        });
    }

    std::int64_t count() const { return m_count; }

private:
    static constexpr std::int64_t CaptionEvery = 4096;

    FrmMulti& m_w;
    Platform& m_platform;
    const std::vector<Probe>& m_probes;
    const std::int64_t m_count;
    std::optional<RecordScanner> m_scanner;
    std::optional<MatchesAhead> m_ahead; // started once the scanner is open

};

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

    MatchWalk walk(w, *probes);
    bool matchSeen = false;
    int listedOnPage = 0;
    std::int64_t from = 1;
    for (;;) {
        const std::int64_t pos = walk.next(from);
        if (pos == 0) {
            if (matchSeen)
                lastPage(w, m, false);
            else
                tellNotFound(w, m, *probes);
            return;
        }
        matchSeen = true;
        ++listedOnPage;
        w.CurrentNo = static_cast<std::int32_t>(pos);
        walk.list(pos);
        if (listedOnPage == FrmMulti::PageRows) {
            if (!askAboutFullPage(w, m))
                return;
            listedOnPage = 0;
        } else if (pos == walk.count()) {
            lastPage(w, m, true);
            return;
        }
        from = static_cast<std::int64_t>(w.CurrentNo) + 1;
    }
}

void installMultiSearches(FrmMulti& w)
{
    for (const auto& m : multiFamily())
        w.onClick(m.menu, [&w, &m] { runMultiSearch(w, m); });
}

} // namespace melodrion
