#pragma once

#include "catalogue/cursor.h"
#include "catalogue/install_folders.h"
#include "framework/counting_caption.h"
#include "framework/form.h"

#include <cstdint>
#include <memory>
#include <string>

namespace melodrion {

// Twips of the record window's views.
constexpr int ShrunkHeight = 5500;
constexpr int ExpandedHeight = 9200;
constexpr int LoadWidth = 11250;
constexpr int NarrowWidth = 11200;
constexpr int WideWidth = 15000;

// The record window: one entry on screen in six text boxes, the lookup lists below them and the
// cover panel to the right. It shows where its cursor stands in the catalogue; the cursor and the
// window's own variables live as long as the object, and unloading the window does not reset them.
class FrmIstoriki : public Form {
public:
    FrmIstoriki(Application& app, std::shared_ptr<Catalogue> catalogue);
    ~FrmIstoriki() override;

    // Reads entry CurrentNo into the record buffer and shows it, with the caption, the media icon
    // and, with the cover panel open, the entry's cover.
    void ShowCR();
    // Stores the six boxes into the record buffer and writes it as entry CurrentNo.
    // A failed write reaches the caller; the boxes keep what was typed.
    void SaveCR();
    // The searching caption from SearchCounter and RecordCount.
    void ShowSRN();

    // The plain caption for an entry.
    std::string plainCaption() const;
    // Sets the plain caption for CurrentNo, made cheaply when CurrentNo grows one at a time.
    void setPlainCaption();

    // Where the window stands in the catalogue, which the commands of the other subsystems move.
    Cursor& cursor() { return m_cursor; }
    const Cursor& cursor() const { return m_cursor; }
    bool recordFileOpen() const { return m_cursor.holdsFile(); }
    void closeRecordFile();

    // Stores the six text boxes into a record (left-justified, cut to the field widths).
    void storeBoxes(CatalogRecord& record) const;
    // Puts a record's six fields, trimmed, into the six boxes.
    void showInBoxes(const CatalogRecord& record);

    // What the window shows: the edit row, the cover panel.
    int ViewExpanded = 0;
    int CoverShown = 0;
    // The cover panel counted closed without drawing it, for a command that unloads the window.
    void forgetCoverPanel() { CoverShown = 0; }

    void onLoad() override;
    void onUnload() override;
    // Closes the enlarged cover windows, as leaving for the multi window does.
    void unloadCoverWindows();

protected:
    bool keyDown(const KeyChord& chord) override;

private:
    void buildControls();
    void addFindRow();
    void addFields();
    void addButtonRows();
    void addLookupLists();
    void addCoverPanel();
    void buildMenus();
    void loadSteps();
    void exitProgram(bool fromMenu);

    std::shared_ptr<Catalogue> m_catalogue;
    Cursor m_cursor;
    // ShowSRN's caption as last made: the counter and count it shows, and where the counter ends.
    CountingCaption m_searchCaption;
    // setPlainCaption's caption as last made.
    CountingCaption m_plainCaption;
};

// The text box of each field, in field order.
const char* boxOf(Field f);

// The record window's own commands, bound as the window is made. Each binds its handlers to the
// window's controls and menu items by name. The subsystems above this one (finds, printing,
// maintenance, the auxiliary windows) install theirs when the program is put together.
void installBrowsing(FrmIstoriki& w);    // moves, go-to, save, new, paste, delete, expand
void installLookupLists(FrmIstoriki& w); // picks and Add buttons
void installCovers(FrmIstoriki& w);      // cover panel, enlarged covers, clipboard
// The enlarged cover windows.
void addCoverWindows(Application& app);

// Fills the eight lookup lists from their files (load step 7). Fails with FileNotFound for a
// missing file and InputPastEnd for an empty one.
void loadLookupLists(FrmIstoriki& w);
// The media icon for the stored identity (last step of ShowCR).
void showMediaIcon(FrmIstoriki& w);

} // namespace melodrion
