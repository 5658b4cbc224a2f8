#pragma once

#include "catalogue/cursor.h"
#include "catalogue/result_page.h"
#include "framework/counting_caption.h"
#include "framework/form.h"

#include <cstdint>
#include <memory>
#include <string>

namespace melodrion {

class AppendSet;
class DrawingArea;
class OutputFile;

constexpr const char* LongResultFile = "C:\\Program Files\\Melodrion400\\MySearch.doc";
constexpr const char* ShortResultFile = "C:\\Program Files\\Melodrion400\\SearchShort.doc";

// The multi window: lists every entry a search finds, one below the other, and keeps the entries of
// the page on screen, eight at most, in its result page for printing and saving. It opens the
// catalogue's record file as it loads; the record window is unloaded while it shows.
class FrmMulti : public Form {
public:
    static constexpr int PageRows = ResultPage::Rows;
    static constexpr int PageColumns = ResultPage::Columns;

    FrmMulti(Application& app, std::shared_ptr<Catalogue> catalogue);
    ~FrmMulti() override;

    // Reads entry CurrentNo, lists it below what is drawn, fills the next row of PageBuffer and
    // shows the entry in the caption. A ninth row fails with SubscriptOutOfRange after the four
    // text lines are drawn.
    void ShowCR();
    // ShowCR for the entry already in RecordBuffer.
    void listRecordBuffer();
    // The entry just listed, field by field, for a screen reader of the page.
    void describeListedRow(DrawingArea& area) const;
    // The searching caption from SearchCounter and RecordCount.
    void ShowSRN();
    // The idle caption.
    void showCA();
    // Empties every cell of PageBuffer; the drawing stays.
    void ClearArrays();
    // Prints the page (eight rows, with heading and footer) and empties PageBuffer. The caller
    // ends the print document.
    void PrintRecords();
    // Appends the page's eight rows to the long and the short result file.
    void Export();
    // While a search runs, the pages it saves go to the result files through one open set, each
    // page handed to the system as it is saved and the whole synced when the search ends; outside
    // a search each Export opens, writes and syncs the files itself.
    void holdResultFiles()
    {
        m_holdResults = true;
        m_pageFailure.clear();
    }
    // Syncs and closes the files held; a failure is told in panel 2.
    void releaseResultFiles();

    // Cell of the result page, rows and columns counted from 1; any other row fails with SubscriptOutOfRange.
    std::string& cell(int row, int column) { return m_page.cell(row, column); }

    DrawingArea& drawing();
    void closeRecordFile();

    // Where the window stands in the catalogue, and the page of results it shows, which its
    // searches and exports move and fill.
    Cursor& cursor() { return m_cursor; }
    ResultPage& page() { return m_page; }

    void onLoad() override;
    void onUnload() override;

protected:
    bool keyDown(const KeyChord& chord) override;

private:
    void buildMenus();
    void exitProgram();
    void byOpusNo();
    void printShown();
    void saveShown();

    std::shared_ptr<Catalogue> m_catalogue;
    Cursor m_cursor;
    ResultPage m_page;
    CountingCaption m_searchCaption;
    CountingCaption m_listedCaption; // ShowCR's caption as last made
    std::string m_line;              // ShowCR's first line, made in kept room
    bool m_holdResults = false;
    // Why a page of this search could not be recorded: no later page is then, so that the files
    // never hold pages on both sides of a gap.
    std::string m_pageFailure;
    std::unique_ptr<AppendSet> m_results; // open from the first page a search saves to its end
    OutputFile* m_longResults = nullptr;
    OutputFile* m_shortResults = nullptr;
};

// The searches and the exports of the multi window, bound to its menu items by name.
// The multi window, its searches and exports installed.
void addMultiWindow(Application& app, std::shared_ptr<Catalogue> catalogue);
void installMultiSearches(FrmMulti& w);
void installMultiExports(FrmMulti& w);

// "Search Results up to Opus Number < n > were recorded in file ..." for the last entry listed.
std::string recordedText(std::int32_t currentNo);
// The status text when the page up to that entry could not be recorded, with the file and the reason.
std::string notRecordedText(std::int32_t currentNo, const std::string& why);
// Runs Export and says in panel 2 what became of the page: recorded, or not and why.
void exportAndTell(FrmMulti& w);

} // namespace melodrion
