#include "find_family.h"

#include "framework/application.h"
#include "platform/number_text.h"
#include "printing/print_selection.h"
#include "record_window/frm_istoriki.h"
#include "record_window/frm_istoriki_names.h"
#include "search/matches_ahead.h"
#include "storage/record_scanner.h"

#include <cstring>

namespace melodrion {

namespace {

using F = Field;

constexpr const char* WasNotFound = " was Not Found";
constexpr const char* WereNotFound = " were Not Found";
constexpr const char* AndIdentityText = "and Identity text:";
constexpr const char* ComposerAnd = "Search for Composer and:";

FindMember find(const char* menu, const char* button, const char* prompt, const char* title,
                std::vector<Field> fields, const char* label)
{
    return {menu, button, {{prompt, title, std::move(fields), label}}, nullptr, WasNotFound};
}

FindMember seek(const char* menu, std::vector<FindInput> inputs, const char* refusal)
{
    return {menu, nullptr, std::move(inputs), refusal, WereNotFound};
}

std::vector<FindMember> buildFamily()
{
    return {
        find(record_window::FindIdentityItem, record_window::FindIdentityButton, "Find Identity:", "Melodrion 5.0x64: Find Identity", {F::Identity}, "CD Identiry "),
        find(record_window::FindComposerItem, record_window::FindComposerButton, "Find Composer:", "Melodrion 5.0x64: Find Composer", {F::Composer}, "Composer "),
        find(record_window::FindTitleItem, record_window::FindTitleButton, "Find Title:", "Melodrion 5.0x64: Find Title", {F::Title}, "Text "),
        find(record_window::FindOrchestraItem, record_window::FindOrchestraButton, "Find Orchestra/Conductor:", "Melodrion 5.0x64: Find Orchestra/Conductor",
             {F::Orchestra}, "Orchestra/Conductor "),
        find(record_window::FindSoloistsItem, record_window::FindSoloistsButton, "Find Soloist:", "Melodrion 5.0x64: Find Soloist", {F::Soloists}, "Soloist "),
        find(record_window::FindCoverItem, record_window::FindCoverButton, "Find Text in Cover:", "Melodrion 5.0x64: Find Text in Cover", {F::Cover}, "The text "),
        find(record_window::FindAnyNameItem, nullptr,
             "Find Any Name in Composer or Title or Orchestra/Conductor or Soloist Text Box:",
             "Melodrion 5.0x64: Find Any Name", {F::Soloists, F::Orchestra, F::Title, F::Composer}, "Name "),

        seek(record_window::SeekComposerTitleItem,
             {{ComposerAnd, "Melodrion 5.0x64: Search for Composer and Title", {F::Composer}, "Composer "},
              {"and Title:", "Melodrion 5.0x64: Search for Title and Composer", {F::Title}, " and Title Text "}},
             "Please type both the name of the Composer and the Title text"),
        seek(record_window::SeekTitleOrchestraItem,
             {{"Search for Title and:", "Melodrion 5.0x64: Search for Title and Orchestra", {F::Title}, "Title Text "},
              {"and Orchestra/Conductor:", "Melodrion 5.0x64: Search for Orchestra and Title", {F::Orchestra},
               " and Orchestra/Conductor "}},
             "Please type both Title text and the Orchestra/Conductor"),
        seek(record_window::SeekOrchestraSoloistsItem,
             {{"Search for Orchestra/Conductor and:", "Melodrion 5.0x64: Search for Orchestra and Soloist",
               {F::Orchestra}, "Orchestra/Conductor "},
              {"and Soloist:", "Melodrion 5.0x64: Search for Soloist and Orchestra", {F::Soloists}, " and Soloist "}},
             "Please type both Orchestra/Conductor and Soloist Names"),
        seek(record_window::SeekTitleSoloistsItem,
             {{"Search for Title and:", "Melodrion 5.0x64: Search for Title and Soloist", {F::Title}, "Text Title "},
              {"and Soloist:", "Melodrion 5.0x64: Search for Soloist and Title", {F::Soloists}, " and Soloist "}},
             "Please type both Title Text and the Name of the Soloist"),
        seek(record_window::SeekComposerOrchestraItem,
             {{ComposerAnd, "Melodrion 5.0x64: Search for Composer and Orchestra", {F::Composer}, "Composer "},
              {"and Orchestra/Conductor:", "Melodrion 5.0x64: Search for Orchestra and Composer", {F::Orchestra},
               " and Orchestra/Conductor "}},
             "Please type both the Composer and Orchestra/Conductor Names"),
        seek(record_window::SeekComposerSoloistsItem,
             {{ComposerAnd, "Melodrion 5.0x64: Search for Composer and Soloist", {F::Composer}, "Composer "},
              {"and Soloist:", "Melodrion 5.0x64: Search for Soloist and Composer", {F::Soloists}, " and Soloist "}},
             "Please type both Composer and Soloist Names"),

        seek(record_window::LookupComposerItem,
             {{ComposerAnd, "Melodrion 5.0x64: Search Composer, Identity", {F::Composer}, "Composer "},
              {AndIdentityText, "Melodrion 5.0x64: Search Identity, Composer", {F::Identity}, " and Identity Text "}},
             "Please type both the name of the Composer and the Identity text"),
        seek(record_window::LookupTitleItem,
             {{"Search for Title and:", "Melodrion 5.0x64: Search Title and Identity", {F::Title}, "Title Text "},
              {AndIdentityText, "Melodrion 5.0x64: Search Identity and Title", {F::Identity}, " and Identity text "}},
             "Please type both Title text and Identity text"),
        seek(record_window::LookupOrchestraItem,
             {{"Search for Orchestra/Conductor and:", "Melodrion 5.0x64: Search Orchestra and Identity",
               {F::Orchestra}, "Orchestra/Conductor "},
              {AndIdentityText, "Melodrion 5.0x64: Search Identity and Orchestra", {F::Identity},
               " and Identity text "}},
             "Please type both Orchestra/Conductor Names and  Identity text"),
        seek(record_window::LookupSoloistsItem,
             {{"Soloist:", "Melodrion 5.0x64: Search Soloist and Identity", {F::Soloists}, "Soloist "},
              {AndIdentityText, "Melodrion 5.0x64: Search Identity and Soloist", {F::Identity}, " Identity text "}},
             "Please type both Soloist Names and Identity text"),
        seek(record_window::LookupCoverItem,
             {{"Cover text:", "Melodrion 5.0x64: Search Cover and Identity", {F::Cover}, "Cover text "},
              {AndIdentityText, "Melodrion 5.0x64: Search Identity and Cover", {F::Identity}, " Identity text "}},
             "Please type both Cover text and Identity text"),

        seek(record_window::IdSearchComposerTitleItem,
             {{ComposerAnd, "Melodrion 5.0x64: Search Composer, Title, Id.", {F::Composer}, "Composer "},
              {"and Title:", "Melodrion 5.0x64: Search Title, Composer, Id.", {F::Title}, " and Title Text "},
              {AndIdentityText, "Melodrion 5.0x64: Search Id., Composer, Title", {F::Identity}, " and Identity Text "}},
             "Please type the name of the Composer and the Title text and the Identity text."),
        seek(record_window::IdSearchComposerOrchestraItem,
             {{ComposerAnd, "Melodrion 5.0x64: Search Composer, Orchestra, Id.", {F::Composer}, "Composer "},
              {"and Orchestra/Conductor", "Melodrion 5.0x64: Search Orchestra, Composer, Id.", {F::Orchestra},
               " and Orchestra/Conductor "},
              {AndIdentityText, "Melodrion 5.0x64: Search Id., Composer, Orchestra", {F::Identity},
               " and Identity Text "}},
             "Please type the name of the Composer and the Orchestra/Conductor and the Identity text."),
        seek(record_window::IdSearchComposerSoloistItem,
             {{ComposerAnd, "Melodrion 5.0x64: Search Composer, Soloist, Id.", {F::Composer}, "Composer "},
              {"and Soloist:", "Melodrion 5.0x64: Search Soloist, Composer, Id.", {F::Soloists}, " and Soloist "},
              {AndIdentityText, "Melodrion 5.0x64: Search Id., Composer, Soloist", {F::Identity},
               " and Identity Text "}},
             "Please type the name of the Composer and the name of the Soloist and the Identity text."),
        seek(record_window::IdSearchComposerCoverItem,
             {{ComposerAnd, "Melodrion 5.0x64: Search Composer, Cover, Id.", {F::Composer}, "Composer "},
              {"and Cover text:", "Melodrion 5.0x64: Search Cover, Composer, Id.", {F::Cover}, " and Cover text "},
              {AndIdentityText, "Melodrion 5.0x64: Search Id., Composer, Cover", {F::Identity}, " and Identity Text "}},
             "Please type the name of the Composer, the Cover text and the Identity text"),
    };
}

void noneOther(FrmIstoriki& w)
{
    message(w.app(), "None Other Similar Opus Number Found", MsgIcon::Warning);
    w.ShowCR();
}

} // namespace

const std::vector<FindMember>& findFamily()
{
    static const std::vector<FindMember> family = buildFamily();
    return family;
}


void runFind(FrmIstoriki& w, const FindMember& member)
{
    Application& app = w.app();
    w.SearchCounter = 0;

    // Every input box is shown, even after one was left empty; only then is the request judged.
    std::vector<Probe> probes;
    bool allTyped = true;
    for (const auto& in : member.inputs) {
        Probe p{app.platform().askText(in.prompt, in.title), {}};
        for (Field f : in.fields)
            p.fields.push_back(kFieldLayout[static_cast<std::size_t>(f)]);
        allTyped = allTyped && !p.text.empty();
        probes.push_back(std::move(p));
    }
    if (!allTyped) {
        if (member.refusal)
            message(app, member.refusal, MsgIcon::Warning);
        return;
    }

    RecordScanner scanner(w.recordFile());
    MatchesAhead ahead(w.recordFile(), probes, w.RecordCount);
    bool matchSeen = false;
    std::int64_t pos = 1;
    for (;;) {
        for (;; ++pos) {
            if (w.SearchCounter < w.RecordCount)
                ++w.SearchCounter;
            w.ShowSRN();
            if (pos > w.RecordCount)
                break;
            if (ahead.mayMatch(pos)) {
                const bool match = entryMatches(scanner.entry(static_cast<std::int32_t>(pos)), probes);
                scanner.prefetch(static_cast<std::int32_t>(ahead.following(pos)));
                if (match)
                    break;
            }
        }
        if (pos > w.RecordCount)
            break;

        matchSeen = true;
        w.CurrentNo = static_cast<std::int32_t>(pos);
        w.ShowCR();
        MsgResult answer = message(app, "Do you Wish to Print Opus Number " + numberText(pos) + " ;",
                                   MsgIcon::Question, MsgButtons::YesNoCancel);
        if (answer == MsgResult::Yes)
            toPrint(w);
        else if (answer != MsgResult::No)
            return; // Cancel or the box closed: the match stays on screen
        if (w.CurrentNo == w.RecordCount) {
            noneOther(w);
            return;
        }
        pos = static_cast<std::int64_t>(w.CurrentNo) + 1;
        scanner.forget();
    }

    if (matchSeen) {
        noneOther(w);
        return;
    }
    std::string text;
    for (std::size_t i = 0; i < probes.size(); ++i)
        text.append(member.inputs[i].notFoundLabel).append(probes[i].text);
    message(app, text + member.notFoundEnd, MsgIcon::Information);
    w.ShowCR();
}

} // namespace melodrion
