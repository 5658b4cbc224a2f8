/*
 * Defines the searches of the record window as data and runs any of them with one routine. The
 * family is built once, with the prompts, messages, menu items and buttons of each search. runFind
 * asks for the texts, walks the catalogue from its first entry, and stops at each match to offer
 * it for printing. It ends with one of two messages, depending on whether anything matched.
 */
#include "find_family.h"
#include "search_fields.h"

#include "framework/application.h"
#include "platform/number_text.h"
#include "printing/print_selection.h"
#include "record_window/frm_istoriki.h"
#include "record_window/frm_istoriki_names.h"

#include <cstring>

namespace melodrion {

namespace {

using F = Field;

// The singular ending goes with the searches for one text, the plural with those for two or three.
constexpr const char* WasNotFound = " was Not Found";
constexpr const char* WereNotFound = " were Not Found";
constexpr const char* AndIdentityText = "and Identity text:";
constexpr const char* ComposerAnd = "Search for Composer and:";

// The record window's box titles are written here without the product title that opens them.
std::string boxTitle(const std::string& title) { return "Melodrion 5.0x64: " + title; }

// Makes a search for a single text. The button may be null, as for Any Name, which is reached by
// its menu item alone. The label opens the message for a search without a match, so it ends in a
// blank to stand before the typed text.
SearchMember find(const char* menu, const char* button, const char* title, const char* prompt, const char* label)
{
    return {.menu = menu, .button = button, .inputs = {{boxTitle(title), prompt, label}}, .notFoundEnd = WasNotFound};
}

// Makes a search for several texts, which has a menu item but no button. The inputs are taken by
// value so that their titles can be completed in place before they are moved into the member.
SearchMember seek(const char* menu, std::vector<SearchInput> inputs, const char* refusal)
{
    for (auto& in : inputs)
        in.title = boxTitle(in.title);
    return {.menu = menu, .inputs = std::move(inputs), .refusal = refusal, .notFoundEnd = WereNotFound};
}

// Lists 22 searches: seven for one text, six for two fields, five for a field with the identity,
// and four for three texts. The order of the inputs is the order of the prompts and of the pieces
// in the final message. Each label after the first begins with a blank, because it is joined
// straight to the text typed before it.
std::vector<SearchMember> buildFamily()
{
    using namespace record_window;
    std::vector<SearchMember> family = {
        find(FindIdentityItem, FindIdentityButton, "Find Identity", "Find Identity:", "CD Identiry "),
        find(FindComposerItem, FindComposerButton, "Find Composer", "Find Composer:", "Composer "),
        find(FindTitleItem, FindTitleButton, "Find Title", "Find Title:", "Text "),
        find(FindOrchestraItem, FindOrchestraButton, "Find Orchestra/Conductor", "Find Orchestra/Conductor:", "Orchestra/Conductor "),
        find(FindSoloistsItem, FindSoloistsButton, "Find Soloist", "Find Soloist:", "Soloist "),
        find(FindCoverItem, FindCoverButton, "Find Text in Cover", "Find Text in Cover:", "The text "),
        find(FindAnyNameItem, nullptr,
             "Find Any Name",
             "Find Any Name in Composer or Title or Orchestra/Conductor or Soloist Text Box:", "Name "),

        seek(SeekComposerTitleItem,
             {{"Search for Composer and Title", ComposerAnd, "Composer "},
              {"Search for Title and Composer", "and Title:", " and Title Text "}},
             "Please type both the name of the Composer and the Title text"),
        seek(SeekTitleOrchestraItem,
             {{"Search for Title and Orchestra", "Search for Title and:", "Title Text "},
              {"Search for Orchestra and Title", "and Orchestra/Conductor:",
               " and Orchestra/Conductor "}},
             "Please type both Title text and the Orchestra/Conductor"),
        seek(SeekOrchestraSoloistsItem,
             {{"Search for Orchestra and Soloist", "Search for Orchestra/Conductor and:", "Orchestra/Conductor "},
              {"Search for Soloist and Orchestra", "and Soloist:", " and Soloist "}},
             "Please type both Orchestra/Conductor and Soloist Names"),
        seek(SeekTitleSoloistsItem,
             {{"Search for Title and Soloist", "Search for Title and:", "Text Title "},
              {"Search for Soloist and Title", "and Soloist:", " and Soloist "}},
             "Please type both Title Text and the Name of the Soloist"),
        seek(SeekComposerOrchestraItem,
             {{"Search for Composer and Orchestra", ComposerAnd, "Composer "},
              {"Search for Orchestra and Composer", "and Orchestra/Conductor:",
               " and Orchestra/Conductor "}},
             "Please type both the Composer and Orchestra/Conductor Names"),
        seek(SeekComposerSoloistsItem,
             {{"Search for Composer and Soloist", ComposerAnd, "Composer "},
              {"Search for Soloist and Composer", "and Soloist:", " and Soloist "}},
             "Please type both Composer and Soloist Names"),

        seek(LookupComposerItem,
             {{"Search Composer, Identity", ComposerAnd, "Composer "},
              {"Search Identity, Composer", AndIdentityText, " and Identity Text "}},
             "Please type both the name of the Composer and the Identity text"),
        seek(LookupTitleItem,
             {{"Search Title and Identity", "Search for Title and:", "Title Text "},
              {"Search Identity and Title", AndIdentityText, " and Identity text "}},
             "Please type both Title text and Identity text"),
        seek(LookupOrchestraItem,
             {{"Search Orchestra and Identity", "Search for Orchestra/Conductor and:", "Orchestra/Conductor "},
              {"Search Identity and Orchestra", AndIdentityText,
               " and Identity text "}},
             "Please type both Orchestra/Conductor Names and  Identity text"),
        seek(LookupSoloistsItem,
             {{"Search Soloist and Identity", "Soloist:", "Soloist "},
              {"Search Identity and Soloist", AndIdentityText, " Identity text "}},
             "Please type both Soloist Names and Identity text"),
        seek(LookupCoverItem,
             {{"Search Cover and Identity", "Cover text:", "Cover text "},
              {"Search Identity and Cover", AndIdentityText, " Identity text "}},
             "Please type both Cover text and Identity text"),

        seek(IdSearchComposerTitleItem,
             {{"Search Composer, Title, Id.", ComposerAnd, "Composer "},
              {"Search Title, Composer, Id.", "and Title:", " and Title Text "},
              {"Search Id., Composer, Title", AndIdentityText, " and Identity Text "}},
             "Please type the name of the Composer and the Title text and the Identity text."),
        seek(IdSearchComposerOrchestraItem,
             {{"Search Composer, Orchestra, Id.", ComposerAnd, "Composer "},
              {"Search Orchestra, Composer, Id.", "and Orchestra/Conductor",
               " and Orchestra/Conductor "},
              {"Search Id., Composer, Orchestra", AndIdentityText,
               " and Identity Text "}},
             "Please type the name of the Composer and the Orchestra/Conductor and the Identity text."),
        seek(IdSearchComposerSoloistItem,
             {{"Search Composer, Soloist, Id.", ComposerAnd, "Composer "},
              {"Search Soloist, Composer, Id.", "and Soloist:", " and Soloist "},
              {"Search Id., Composer, Soloist", AndIdentityText,
               " and Identity Text "}},
             "Please type the name of the Composer and the name of the Soloist and the Identity text."),
        seek(IdSearchComposerCoverItem,
             {{"Search Composer, Cover, Id.", ComposerAnd, "Composer "},
              {"Search Cover, Composer, Id.", "and Cover text:", " and Cover text "},
              {"Search Id., Composer, Cover", AndIdentityText, " and Identity Text "}},
             "Please type the name of the Composer, the Cover text and the Identity text"),
    };
    // This comes last because it works on the complete family; afterwards findFamily hands the
    // members out as const.
    takeSearchFields(family);
    return family;
}

// Ends a search that had at least one match, either because the match was the last entry or
// because the walk found no further one.
void noneOther(FrmIstoriki& w)
{
    message(w.app(), "None Other Similar Opus Number Found", MsgIcon::Warning);
    w.ShowCR();
}

} // namespace

const std::vector<SearchMember>& findFamily()
{
    // Built on the first call and kept until the program ends, so references to its members stay
    // valid and may be held by handlers.
    static const std::vector<SearchMember> family = buildFamily();
    return family;
}


// Runs one search from the prompts to the closing message. It can end in four ways: the prompts
// give no texts, the user stops at a match, the matches run out, or nothing matched at all.
void runFind(FrmIstoriki& w, const SearchMember& member)
{
    Application& app = w.app();
    w.cursor().beginSearch();

    // Without texts the search ends here with no message of its own and before any entry is looked
    // at.
    auto asked = askSearchTexts(app, member);
    if (!asked)
        return;
    // A reference into the optional, which must therefore outlive the walk and the message at the
    // end.
    const std::vector<Probe>& probes = *asked;

    MatchWalk walk(w.cursor(), probes);
    bool matchSeen = false;
    // Entry numbers start at 1, and the search begins there and not at the current entry. This
    // leaves 0 free as the answer for no match.
    std::int64_t pos = 1;
    for (;;) {
        // The callback ignores the position it is given and just has the window refresh its
        // display while the walk is under way.
        pos = walk.next(pos, [&w](std::int64_t, bool) { w.ShowSRN(); });
        if (pos == 0)
            break;

        matchSeen = true;
        // The cursor moves first, because ShowCR and toPrint are given only the window and not the
        // position of the match.
        w.cursor().moveTo(static_cast<std::int32_t>(pos));
        w.ShowCR();
        MsgResult answer = message(app, "Do you Wish to Print Opus Number " + numberText(pos) + " ;",
                                   MsgIcon::Question, MsgButtons::YesNoCancel);
        // Yes and No both go on to the next match; Yes hands this one to printing first.
        if (answer == MsgResult::Yes)
            toPrint(w);
        else if (answer != MsgResult::No)
            return; // Cancel or the box closed: the match stays on screen
        // A match on the last entry ends the search here, so the walk is not started again beyond
        // the end.
        if (w.cursor().atLast()) {
            noneOther(w);
            return;
        }
        // The walk resumes behind the entry the cursor is on now: after a match at 12 that is 13.
        // The sum is made in 64 bits, so adding one cannot overflow the cursor's number.
        pos = static_cast<std::int64_t>(w.cursor().number()) + 1;
        walk.forget();
    }

    // Running out of entries after a match is a different ending from finding nothing, and pos is
    // 0 in both cases; matchSeen tells them apart.
    if (matchSeen) {
        noneOther(w);
        return;
    }
    std::string text;
    // The pieces and the probe texts are joined pairwise, so the probes must be in the order of
    // the inputs and no more than them. Composer and Title with "Bach" and "Mass" give "Composer
    // Bach and Title Text Mass were Not Found".
    for (std::size_t i = 0; i < probes.size(); ++i)
        text.append(member.inputs[i].notFoundPiece).append(probes[i].text);
    message(app, text + member.notFoundEnd, MsgIcon::Information);
    w.ShowCR();
}

} // namespace melodrion
