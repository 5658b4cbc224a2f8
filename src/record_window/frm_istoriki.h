#pragma once

#include "framework/catalogue_lock.h"
#include "framework/counting_caption.h"
#include "framework/form.h"
#include "storage/catalog_record.h"
#include "storage/record_file.h"

#include <cstdint>
#include <memory>
#include <string>

namespace melodrion {

constexpr const char* InstallDir = "C:\\Program Files\\Melodrion400";
constexpr const char* CoversDir = "C:\\Program Files\\Melodrion400\\Covers";

// Twips of the record window's views.
constexpr int ShrunkHeight = 5500;
constexpr int ExpandedHeight = 9200;
constexpr int LoadWidth = 11250;
constexpr int NarrowWidth = 11200;
constexpr int WideWidth = 15000;

// The record window: one entry on screen in six text boxes, the lookup lists below them and the
// cover panel to the right. Its variables live as long as the object; unloading the window does
// not reset them.
class FrmIstoriki : public Form {
public:
    explicit FrmIstoriki(Application& app);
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

    RecordFile& recordFile();
    bool recordFileOpen() const { return m_file != nullptr; }
    void closeRecordFile();

    // Stores the six text boxes into a record (left-justified, cut to the field widths).
    void storeBoxes(CatalogRecord& record) const;
    // Puts a record's six fields, trimmed, into the six boxes.
    void showInBoxes(const CatalogRecord& record);

    // The window's state, shared with the commands of the other subsystems.
    std::int32_t CurrentNo = 1;
    std::int32_t RecordCount = 1;
    std::int32_t SearchCounter = 0;
    CatalogRecord RecordBuffer;
    int ViewExpanded = 0;
    int CoverShown = 0;
    int SortState = 0;
    int SelectedOnPage = 0;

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

    std::unique_ptr<RecordFile> m_file;
    // The catalogue's lock, taken at the first load and held until the program ends: a window
    // rebuilt after a back-up or a re-sort keeps it, so no other program writes in between.
    std::unique_ptr<CatalogueLock> m_lock;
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
