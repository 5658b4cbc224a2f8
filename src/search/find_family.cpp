#include "find_family.h"

#include "framework/application.h"
#include "platform/number_text.h"
#include "printing/print_selection.h"
#include "record_window/frm_istoriki.h"
#include "record_window/frm_istoriki_names.h"

#include <cstring>

namespace melodrion {

namespace {

using F = Field;

constexpr const char* WasNotFound = " was Not Found";
constexpr const char* WereNotFound = " were Not Found";
constexpr const char* AndIdentityText = "and Identity text:";
constexpr const char* ComposerAnd = "Search for Composer and:";

SearchMember find(const char* menu, const char* button, const char* title, const char* prompt,
                  std::vector<Field> fields, const char* label)
{
    return {.menu = menu, .button = button, .inputs = {{title, prompt, std::move(fields), label}},
            .notFoundEnd = WasNotFound};
}

SearchMember seek(const char* menu, std::vector<SearchInput> inputs, const char* refusal)
{
    return {.menu = menu, .inputs = std::move(inputs), .refusal = refusal, .notFoundEnd = WereNotFound};
}

std::vector<SearchMember> buildFamily()
{
    using namespace record_window;
    return {
        find(FindIdentityItem, FindIdentityButton, "Melodrion 5.0x64: Find Identity", "Find Identity:", {F::Identity}, "CD Identiry "),
        find(FindComposerItem, FindComposerButton, "Melodrion 5.0x64: Find Composer", "Find Composer:", {F::Composer}, "Composer "),
        find(FindTitleItem, FindTitleButton, "Melodrion 5.0x64: Find Title", "Find Title:", {F::Title}, "Text "),
        find(FindOrchestraItem, FindOrchestraButton, "Melodrion 5.0x64: Find Orchestra/Conductor", "Find Orchestra/Conductor:",
             {F::Orchestra}, "Orchestra/Conductor "),
        find(FindSoloistsItem, FindSoloistsButton, "Melodrion 5.0x64: Find Soloist", "Find Soloist:", {F::Soloists}, "Soloist "),
        find(FindCoverItem, FindCoverButton, "Melodrion 5.0x64: Find Text in Cover", "Find Text in Cover:", {F::Cover}, "The text "),
        find(FindAnyNameItem, nullptr,
             "Melodrion 5.0x64: Find Any Name",
             "Find Any Name in Composer or Title or Orchestra/Conductor or Soloist Text Box:",
             {F::Soloists, F::Orchestra, F::Title, F::Composer}, "Name "),

        seek(SeekComposerTitleItem,
             {{"Melodrion 5.0x64: Search for Composer and Title", ComposerAnd, {F::Composer}, "Composer "},
              {"Melodrion 5.0x64: Search for Title and Composer", "and Title:", {F::Title}, " and Title Text "}},
             "Please type both the name of the Composer and the Title text"),
        seek(SeekTitleOrchestraItem,
             {{"Melodrion 5.0x64: Search for Title and Orchestra", "Search for Title and:", {F::Title}, "Title Text "},
              {"Melodrion 5.0x64: Search for Orchestra and Title", "and Orchestra/Conductor:", {F::Orchestra},
               " and Orchestra/Conductor "}},
             "Please type both Title text and the Orchestra/Conductor"),
        seek(SeekOrchestraSoloistsItem,
             {{"Melodrion 5.0x64: Search for Orchestra and Soloist", "Search for Orchestra/Conductor and:",
               {F::Orchestra}, "Orchestra/Conductor "},
              {"Melodrion 5.0x64: Search for Soloist and Orchestra", "and Soloist:", {F::Soloists}, " and Soloist "}},
             "Please type both Orchestra/Conductor and Soloist Names"),
        seek(SeekTitleSoloistsItem,
             {{"Melodrion 5.0x64: Search for Title and Soloist", "Search for Title and:", {F::Title}, "Text Title "},
              {"Melodrion 5.0x64: Search for Soloist and Title", "and Soloist:", {F::Soloists}, " and Soloist "}},
             "Please type both Title Text and the Name of the Soloist"),
        seek(SeekComposerOrchestraItem,
             {{"Melodrion 5.0x64: Search for Composer and Orchestra", ComposerAnd, {F::Composer}, "Composer "},
              {"Melodrion 5.0x64: Search for Orchestra and Composer", "and Orchestra/Conductor:", {F::Orchestra},
               " and Orchestra/Conductor "}},
             "Please type both the Composer and Orchestra/Conductor Names"),
        seek(SeekComposerSoloistsItem,
             {{"Melodrion 5.0x64: Search for Composer and Soloist", ComposerAnd, {F::Composer}, "Composer "},
              {"Melodrion 5.0x64: Search for Soloist and Composer", "and Soloist:", {F::Soloists}, " and Soloist "}},
             "Please type both Composer and Soloist Names"),

        seek(LookupComposerItem,
             {{"Melodrion 5.0x64: Search Composer, Identity", ComposerAnd, {F::Composer}, "Composer "},
              {"Melodrion 5.0x64: Search Identity, Composer", AndIdentityText, {F::Identity}, " and Identity Text "}},
             "Please type both the name of the Composer and the Identity text"),
        seek(LookupTitleItem,
             {{"Melodrion 5.0x64: Search Title and Identity", "Search for Title and:", {F::Title}, "Title Text "},
              {"Melodrion 5.0x64: Search Identity and Title", AndIdentityText, {F::Identity}, " and Identity text "}},
             "Please type both Title text and Identity text"),
        seek(LookupOrchestraItem,
             {{"Melodrion 5.0x64: Search Orchestra and Identity", "Search for Orchestra/Conductor and:",
               {F::Orchestra}, "Orchestra/Conductor "},
              {"Melodrion 5.0x64: Search Identity and Orchestra", AndIdentityText, {F::Identity},
               " and Identity text "}},
             "Please type both Orchestra/Conductor Names and  Identity text"),
        seek(LookupSoloistsItem,
             {{"Melodrion 5.0x64: Search Soloist and Identity", "Soloist:", {F::Soloists}, "Soloist "},
              {"Melodrion 5.0x64: Search Identity and Soloist", AndIdentityText, {F::Identity}, " Identity text "}},
             "Please type both Soloist Names and Identity text"),
        seek(LookupCoverItem,
             {{"Melodrion 5.0x64: Search Cover and Identity", "Cover text:", {F::Cover}, "Cover text "},
              {"Melodrion 5.0x64: Search Identity and Cover", AndIdentityText, {F::Identity}, " Identity text "}},
             "Please type both Cover text and Identity text"),

        seek(IdSearchComposerTitleItem,
             {{"Melodrion 5.0x64: Search Composer, Title, Id.", ComposerAnd, {F::Composer}, "Composer "},
              {"Melodrion 5.0x64: Search Title, Composer, Id.", "and Title:", {F::Title}, " and Title Text "},
              {"Melodrion 5.0x64: Search Id., Composer, Title", AndIdentityText, {F::Identity}, " and Identity Text "}},
             "Please type the name of the Composer and the Title text and the Identity text."),
        seek(IdSearchComposerOrchestraItem,
             {{"Melodrion 5.0x64: Search Composer, Orchestra, Id.", ComposerAnd, {F::Composer}, "Composer "},
              {"Melodrion 5.0x64: Search Orchestra, Composer, Id.", "and Orchestra/Conductor", {F::Orchestra},
               " and Orchestra/Conductor "},
              {"Melodrion 5.0x64: Search Id., Composer, Orchestra", AndIdentityText, {F::Identity},
               " and Identity Text "}},
             "Please type the name of the Composer and the Orchestra/Conductor and the Identity text."),
        seek(IdSearchComposerSoloistItem,
             {{"Melodrion 5.0x64: Search Composer, Soloist, Id.", ComposerAnd, {F::Composer}, "Composer "},
              {"Melodrion 5.0x64: Search Soloist, Composer, Id.", "and Soloist:", {F::Soloists}, " and Soloist "},
              {"Melodrion 5.0x64: Search Id., Composer, Soloist", AndIdentityText, {F::Identity},
               " and Identity Text "}},
             "Please type the name of the Composer and the name of the Soloist and the Identity text."),
        seek(IdSearchComposerCoverItem,
             {{"Melodrion 5.0x64: Search Composer, Cover, Id.", ComposerAnd, {F::Composer}, "Composer "},
              {"Melodrion 5.0x64: Search Cover, Composer, Id.", "and Cover text:", {F::Cover}, " and Cover text "},
              {"Melodrion 5.0x64: Search Id., Composer, Cover", AndIdentityText, {F::Identity}, " and Identity Text "}},
             "Please type the name of the Composer, the Cover text and the Identity text"),
    };
}

void noneOther(FrmIstoriki& w)
{
    message(w.app(), "None Other Similar Opus Number Found", MsgIcon::Warning);
    w.ShowCR();
}

} // namespace

const std::vector<SearchMember>& findFamily()
{
    static const std::vector<SearchMember> family = buildFamily();
    return family;
}


void runFind(FrmIstoriki& w, const SearchMember& member)
{
    Application& app = w.app();
    w.cursor().SearchCounter = 0;

    auto asked = askSearchTexts(app, member);
    if (!asked)
        return;
    const std::vector<Probe>& probes = *asked;

    MatchWalk walk(w.cursor(), probes);
    bool matchSeen = false;
    std::int64_t pos = 1;
    for (;;) {
        pos = walk.next(pos, [&w] { w.ShowSRN(); });
        if (pos == 0)
            break;

        matchSeen = true;
        w.cursor().CurrentNo = static_cast<std::int32_t>(pos);
        w.ShowCR();
        MsgResult answer = message(app, "Do you Wish to Print Opus Number " + numberText(pos) + " ;",
                                   MsgIcon::Question, MsgButtons::YesNoCancel);
        if (answer == MsgResult::Yes)
            toPrint(w);
        else if (answer != MsgResult::No)
            return; // Cancel or the box closed: the match stays on screen
        if (w.cursor().CurrentNo == w.cursor().RecordCount) {
            noneOther(w);
            return;
        }
        pos = static_cast<std::int64_t>(w.cursor().CurrentNo) + 1;
        walk.forget();
    }

    if (matchSeen) {
        noneOther(w);
        return;
    }
    std::string text;
    for (std::size_t i = 0; i < probes.size(); ++i)
        text.append(member.inputs[i].notFoundPiece).append(probes[i].text);
    message(app, text + member.notFoundEnd, MsgIcon::Information);
    w.ShowCR();
}

} // namespace melodrion
