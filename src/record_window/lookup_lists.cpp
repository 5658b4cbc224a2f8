/*
 * Fills the record window's lookup combos from text files and lets the user pick from them or
 * extend them. The table kLists drives everything: each row ties a combo to its file, its Add
 * button, the field it writes and the rule for writing. A pick changes the current entry through
 * the cursor and saves it at once, while an Add changes the list file and then the combo, leaving
 * the entry alone.
 */
#include "frm_istoriki.h"

#include "framework/application.h"
#include "framework/errors.h"
#include "framework/text_files.h"
#include "record_window/frm_istoriki_names.h"

#include <fstream>

namespace melodrion {
namespace {

// FillOnly writes into an empty box and otherwise does nothing. FillOrAppend fills an empty box
// and adds to a filled one. AlwaysAppend puts the separator before the name even when the field
// was empty.
enum class PickRule { FillOnly, FillOrAppend, AlwaysAppend };

struct LookupList {
    const char* combo;
    const char* file;
    const char* addButton;
    const char* addMessage;
    Field field;
    PickRule rule;
    const char* separator;
};

// In the order the lists load.
constexpr LookupList kLists[] = {
    {record_window::ComposersList, "Composers.txt", record_window::AddComposerButton, "Composer <", Field::Composer, PickRule::FillOnly, ""},
    {record_window::ConductorsList, "Conductors.txt", record_window::AddConductorButton, "Conductor <", Field::Orchestra, PickRule::FillOrAppend, "  "},
    {record_window::TitlesList, "Title.txt", record_window::AddTitleButton, "Title text <", Field::Title, PickRule::FillOrAppend, " "},
    {record_window::OrchestrasList, "Orchestras.txt", record_window::AddOrchestraButton, "Orchestra <", Field::Orchestra, PickRule::FillOrAppend, "  "},
    {record_window::SoloistsAKList, "AKSoloists.txt", record_window::AddSoloistAKButton, "Soloist <", Field::Soloists, PickRule::AlwaysAppend, "  "},
    {record_window::SoloistsLZList, "LZSoloists.txt", record_window::AddSoloistLZButton, "Soloist <", Field::Soloists, PickRule::AlwaysAppend, "  "},
    {record_window::VocalList, "Vocal.txt", record_window::AddVocalButton, "Vocal/Choir <", Field::Soloists, PickRule::AlwaysAppend, "  "},
    {record_window::LabelsList, "Labels.txt", record_window::AddLabelButton, "Label <", Field::Cover, PickRule::FillOrAppend, "  "},
};

// Puts the chosen name into the row's field and saves the entry. The selection is cleared on both
// ways out, also when the pick is turned down.
void pick(FrmIstoriki& w, const LookupList& l)
{
    const std::string p = w.text(l.combo);
    const std::string box = w.text(boxOf(l.field));
    if (l.rule == PickRule::FillOnly && !box.empty()) {
        w.clearSelection(l.combo);
        return;
    }
    w.SaveCR();
    std::string value;
    // The box text read before SaveCR decides between filling and appending. With FillOrAppend, an
    // Orchestra field holding "A" and a picked "B" give "A  B", with the separator's two blanks
    // between them.
    bool fill = l.rule == PickRule::FillOnly || (l.rule == PickRule::FillOrAppend && box.empty());
    if (fill)
        value = p;
    else
        value = std::string(trimBlanks(w.cursor().entry().field(l.field))) + l.separator + p;
    // The changes are made on a copy and reach the catalogue through save. The store of the picked
    // field must follow storeBoxes, so that the new value is the last one written to that field.
    CatalogRecord record = w.cursor().entry();
    w.storeBoxes(record);
    record.store(l.field, value);
    w.cursor().save(record);
    w.ShowCR();
    w.clearSelection(l.combo);
}

// Whether the file's last line lacks its line end (a list file edited by hand often does). The
// name added must not be glued to that last name, or both would be lost at the next start.
bool endsInsideALine(const std::filesystem::path& path)
{
    // Binary mode hands over the line end bytes untranslated.
    std::ifstream in(path, std::ios::binary);
    // A missing file fails to open and an empty one has no last byte to seek to; both count as
    // having no unfinished line.
    if (!in || !in.seekg(-1, std::ios::end))
        return false;
    char last = 0;
    return in.get(last) && last != '\n' && last != '\r';
}

// The file is written before the combo, so a failed write leaves both without the new name and the
// message can say that the list is unchanged.
void add(FrmIstoriki& w, const LookupList& l)
{
    const std::string s = w.text(l.combo);
    const auto path = w.app().paths().host(l.file);
    try {
        appendLine(path, endsInsideALine(path) ? "\r\n" + s : s);
    } catch (const Failure& f) {
        message(w.app(), std::string("The list file ") + l.file + " could not be written:\r\n" + f.what() +
                             "\r\nThe list is unchanged.",
                MsgIcon::Error);
        return;
    }
    w.addItem(l.combo, s);
    message(w.app(), l.addMessage + s + "> has been added to the list", MsgIcon::Information);
}

} // namespace

// The files need not be in order: a name that add appended at the end of its file is sorted in
// here at the next load.
void loadLookupLists(FrmIstoriki& w)
{
    for (const auto& l : kLists) {
        auto items = readItems(w.app().paths().host(l.file));
        sortItems(items);
        w.setItems(l.combo, std::move(items));
    }
}

void installLookupLists(FrmIstoriki& w)
{
    for (const auto& l : kLists) {
        // The handlers keep references. The row lives in the constant table, so it outlasts them;
        // a loop variable held by value would not. The window must live as long as its handlers.
        w.onSelect(l.combo, [&w, &l] { pick(w, l); });
        w.onClick(l.addButton, [&w, &l] { add(w, l); });
    }
}

} // namespace melodrion
