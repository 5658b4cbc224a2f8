#include "multi_search.h"

#include "frm_multi.h"

#include "platform/application.h"
#include "platform/file_set.h"
#include "platform/text_files.h"
#include "platform/write_steps.h"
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

MultiMember find(const char* menu, const char* title, const char* prompt, std::vector<Field> fields,
                 const char* prefix, const char* label)
{
    return {menu, {{title, prompt, std::move(fields), prefix}}, nullptr, label};
}

MultiMember seek(const char* menu, std::vector<MultiInput> inputs, const char* refusal, const char* label)
{
    return {menu, std::move(inputs), refusal, label};
}

std::vector<MultiMember> buildFamily()
{
    std::vector<MultiMember> family = {
        find("mnuEpo", "Find Identity", "Find Identity:", {F::Identity}, "Identity ", "Searching for Identity:"),
        find("mnuOno", "Find Composer", "Find Composer:", {F::Composer}, "Composer ", "Searching for Composer:"),
        find("mnuTitlos", "Find Title", "Find Title:", {F::Title}, "Text title ", "Searching for Title:"),
        find("mnuAlloi", "Find Orchestra/Conductor", "Find Orchestra/Conductor:", {F::Orchestra},
             "Orchestra/Conductor ", "Searching for Orchestra/Conductor:"),
        find("mnuEkdot", "Find Soloist", "Find Soloist:", {F::Soloists}, "Soloist ", "Searching for Soloist:"),
        find("mnuCover", "Find Text in Cover", "Find Text in Cover:", {F::Cover}, "Cover text ",
             "Searching for Text in Cover:"),
        find("mnuAnyAuthorTitle", "Find Any Name",
             "Find Any Name in Composer or Title or Orchestra/Conductor or Soloist Text Box:",
             {F::Identity, F::Composer, F::Title, F::Orchestra, F::Soloists}, "Name ", "Searching for Any Name:"),

        seek("mnuAuthorTitle",
             {{"Search for Composer and Title", ComposerAnd, {F::Composer}, "Composer "},
              {"Search for Title and Composer", "and Title:", {F::Title}, " and Title text "}},
             "Please type both the name of the Composer and the Title text", "Searching for Composer and Title:"),
        seek("mnuTitleAlloi",
             {{"Search for Title and Orchestra", "Search for Title and:", {F::Title}, "Title text "},
              {"Search for Orchestra and Title", "and Orchestra/Conductor:", {F::Orchestra},
               " and Orchestra/Conductor "}},
             "Please type both the Title text and the Orchestra/Conductor",
             "Searching for Title and Orchestra/Conductor:"),
        seek("mnuAlloiEkdot",
             {{"Search for Orchestra and Soloist", "Search for Orchestra/Conductor and:", {F::Orchestra},
               "Orchestra/Conductor "},
              {"Search for Soloist and Orchestra", "and Soloist:", {F::Soloists}, " and Soloist "}},
             "Please type both the Orchestra/Conductor and Soloist Names",
             "Searching for Orchestra/Conductor and Soloist:"),
        seek("mnuTitleEkdot",
             {{"Search for Title and Soloist", "Search for Title and:", {F::Title}, "Text title "},
              {"Search for Soloist and Title", "and Soloist:", {F::Soloists}, " and Soloist "}},
             "Please type both the Title text and the Name of the Soloist", "Searching for Title and Soloist:"),
        seek("mnuAuthorAlloi",
             {{"Search for Composer and Orchestra", ComposerAnd, {F::Composer}, "Composer "},
              {"Search for Orchestra and Composer", "and Orchestra/Conductor:", {F::Orchestra},
               " and Orchestra/Conductor "}},
             "Please type both the Composer and Orchestra/Conductor Names",
             "Searching for Composer and Orchestra/Conductor:"),
        seek("mnuAuthorEkdot",
             {{"Search for Composer and Soloist", ComposerAnd, {F::Composer}, "Composer "},
              {"Search for Soloist and Composer", "and Soloist:", {F::Soloists}, " and Soloist "}},
             "Please type both Composer and Soloist Names", "Searching for Composer and Soloist:"),

        seek("mnuIDComposer",
             {{"Search Composer and Identity", ComposerAnd, {F::Composer}, "Composer "},
              {"Search Identity and Composer", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type both the name of the Composer and the Identity text",
             "Searching for Composer and Identity text:"),
        seek("mnuIDtitle",
             {{"Search Title and Identity", "Search for Title text and:", {F::Title}, "Title text "},
              {"Search Identity and Title", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type both the Title text and the Identity text", "Searching for Title text and Identity text:"),
        seek("mnuIDorchestra",
             {{"Search Orchestra and Identity", "Search for Orchestra/Conductor and:", {F::Orchestra},
               "Orchestra/Conductor "},
              {"Search Identity and Orchestra", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type both the name of the Orchestra/Conductor and the Identity text",
             "Searching for Orchestra/Conductor and Identity text:"),
        seek("mnuISsoloists",
             {{"Search Soloist and Identity", "Search for Soloist and:", {F::Soloists}, "Soloist "},
              {"Search Identity and Soloist", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type both the name of the Soloist and the Identity text",
             "Searching for Soloist and Identity text:"),
        seek("mnuIDcover",
             {{"Search Cover and Identity", "Search for Cover text and:", {F::Cover}, "Cover text "},
              {"Search Identity and Cover", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type both the Cover text and the Identity text", "Searching for Cover text and Identity text:"),

        seek("mnuIDComposerTitle",
             {{"Search Composer, Title, Id.", ComposerAnd, {F::Composer}, "Composer "},
              {"Search Title, Composer, Id.", "Search for Title text and:", {F::Title}, " and Title "},
              {"Search Id., Composer, Title", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type the name of the Composer, the Title text and the Identity text",
             "Searching for Composer and Title text and Identity text:"),
        seek("mnuIDComposerOrchestra",
             {{"Search Composer, Orchestra, Id.", ComposerAnd, {F::Composer}, "Composer "},
              {"Search Orchestra, Composer, Id.", "Search for Orchestra and:", {F::Orchestra}, " and Orchestra "},
              {"Search Id., Composer, Orchestra", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type the name of the Composer, the Orchestra and the Identity text",
             "Searching for Composer and Orchestra and Identity text:"),
        seek("mnuIDComposerSoloist",
             {{"Search Composer, Soloist, Id.", ComposerAnd, {F::Composer}, "Composer "},
              {"Search Soloist, Composer, Id.", "Search for Soloist and:", {F::Soloists}, " and Soloist "},
              {"Search Id., Composer, Soloist", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type the name of the Composer, the Soloist and the Identity text",
             "Searching for Composer and Soloist and Identity text:"),
        seek("mnuIDComposerCover",
             {{"Search Composer, Cover, Id.", ComposerAnd, {F::Composer}, "Composer "},
              {"Search Cover, Composer, Id.", "Search for Cover text and:", {F::Cover}, " and Cover text "},
              {"Search Id., Composer, Cover", AndIdentityText, {F::Identity}, AndIdentityPiece}},
             "Please type the name of the Composer, the Cover text and the Identity text",
             "Searching for Composer and Cover text and Identity text:"),
    };
    for (auto& m : family) {
        const std::string menu = m.menu;
        m.createsShortFile = menu == "mnuOno";
        m.emptiesLabel = menu == "mnuAlloi" || menu == "mnuCover";
        m.pageYesDisablesPrint = menu == "mnuEkdot";
        m.lastMatchYesKeepsPrint = menu == "mnuAlloiEkdot" || menu == "mnuAuthorAlloi";
    }
    return family;
}


// A step of the run: a failure skips it and the run goes on with the next one.
template <class Step> void attempt(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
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
void lastPage(FrmMulti& w, const MultiMember& m, bool matchAtLastEntry)
{
    Application& app = w.app();
    MsgResult answer = message(app, "Shall I print the Last Opus Numbers?", MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgResult::Yes) {
        w.SearchLabel = m.label;
        printPage(w);
        attempt([&] { w.drawing().clear(); });
        if (!(matchAtLastEntry && m.lastMatchYesKeepsPrint))
            w.setMenuEnabled("mnuPrint", false);
    } else if (answer == MsgResult::No) {
        attempt([&] { exportAndTell(w); });
        w.setMenuEnabled("mnuExport", false);
    }
    w.showCA();
}

} // namespace

const std::vector<MultiMember>& multiFamily()
{
    static const std::vector<MultiMember> family = buildFamily();
    return family;
}

void runMultiSearch(FrmMulti& w, const MultiMember& m)
{
    Application& app = w.app();
    const PathMap& paths = app.paths();

    // Both go, or after a kill neither keeps a page the other lacks.
    removeTogether({paths.host(LongResultFile), paths.host(ShortResultFile)}, removeFile);
    w.setStatus(2, "");
    attempt([&] { createFile(paths.host(LongResultFile)); });
    if (m.createsShortFile)
        attempt([&] { createFile(paths.host(ShortResultFile)); });
    // The pages saved from here to the search's end go through one open set of the result files.
    struct HeldResults {
        FrmMulti& w;
        ~HeldResults() { w.releaseResultFiles(); }
    } held{w};
    w.holdResultFiles();
    w.setMenuEnabled("mnuPrint", true);
    w.setMenuEnabled("mnuExport", true);
    w.ClearArrays();
    w.drawing().clear();
    w.PageCounter = 0;
    if (m.emptiesLabel)
        w.SearchLabel.clear();
    int listedOnPage = 0;
    std::int64_t scanStart = 1;
    w.SearchCounter = 0;

    // Every input box is shown, even after one was left empty; only then is the request judged.
    std::vector<Probe> probes;
    bool allTyped = true;
    for (const auto& in : m.inputs) {
        Probe p{app.platform().askText(in.prompt, std::string("Melodrion 5.0x64: ") + in.title), {}};
        for (Field f : in.fields)
            p.fields.push_back(kFieldLayout[static_cast<std::size_t>(f)]);
        allTyped = allTyped && !p.text.empty();
        probes.push_back(std::move(p));
    }
    if (!allTyped) {
        if (m.refusal)
            message(app, m.refusal, MsgIcon::Warning);
        w.setMenuEnabled("mnuPrint", false);
        w.setMenuEnabled("mnuExport", false);
        return;
    }

    bool matchSeen = false;
    std::optional<RecordScanner> scanner;
    attempt([&] { scanner.emplace(w.recordFile()); });
    const std::int64_t count = w.RecordCount;
    MatchesAhead ahead(w.recordFile(), probes, count);
    for (;;) {
        std::int64_t pos = scanStart;
        bool found = false;
        for (; pos <= count + 1; ++pos) {
            if (++w.SearchCounter == count + 1)
                --w.SearchCounter;
            w.ShowSRN();
            if (pos > count) {
                if (matchSeen) {
                    lastPage(w, m, false);
                    return;
                }
                continue;
            }
            // An entry that cannot be read matches nothing.
            bool match = false;
            if (scanner && ahead.mayMatch(pos))
                attempt([&] {
                    match = entryMatches(scanner->entry(static_cast<std::int32_t>(pos)), probes);
                    scanner->prefetch(static_cast<std::int32_t>(ahead.following(pos)));
                });
            if (match) {
                matchSeen = found = true;
                break;
            }
        }
        if (!found) {
            std::string text;
            for (std::size_t i = 0; i < probes.size(); ++i)
                text.append(m.inputs[i].notFoundPiece).append(probes[i].text);
            text.append(probes.size() == 1 ? " was Not Found" : " were Not Found");
            message(app, text, MsgIcon::Information);
            w.showCA();
            w.setMenuEnabled("mnuPrint", false);
            w.setMenuEnabled("mnuExport", false);
            return;
        }

        ++listedOnPage;
        w.CurrentNo = static_cast<std::int32_t>(pos);
        // The entry is where the scan just saw it: listed from there, as ShowCR would read it.
        attempt([&] {
            std::memcpy(w.RecordBuffer.bytes(), scanner->entry(static_cast<std::int32_t>(pos)), RecordLength);
            w.listRecordBuffer();
        });
        if (listedOnPage == FrmMulti::PageRows) {
            MsgResult answer =
                message(app, "Shall I print these Opus Numbers?", MsgIcon::Question, MsgButtons::YesNoCancel);
            if (answer == MsgResult::Yes) {
                w.SearchLabel = m.label;
                printPage(w);
                w.drawing().clear();
                if (m.pageYesDisablesPrint)
                    w.setMenuEnabled("mnuPrint", false);
            } else if (answer == MsgResult::No) {
                attempt([&] { exportAndTell(w); });
                w.ClearArrays();
                w.drawing().clear();
            } else {
                return; // the page stays for Print Shown and Save Shown
            }
            listedOnPage = 0;
            scanStart = static_cast<std::int64_t>(w.CurrentNo) + 1;
        } else if (pos != count) {
            scanStart = static_cast<std::int64_t>(w.CurrentNo) + 1;
        } else {
            lastPage(w, m, true);
            return;
        }
    }
}

void installMultiSearches(FrmMulti& w)
{
    for (const auto& m : multiFamily())
        w.onClick(m.menu, [&w, &m] { runMultiSearch(w, m); });
}

} // namespace melodrion
