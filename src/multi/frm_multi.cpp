#include "frm_multi.h"

#include "framework/application.h"
#include "framework/errors.h"
#include "framework/file_set.h"
#include "framework/keys.h"
#include "framework/text_files.h"
#include "multi/frm_multi_names.h"
#include "platform/number_text.h"
#include "printing/print_layout.h"
#include "record_window/frm_istoriki.h"
#include "record_window/frm_istoriki_names.h"
#include "record_window/search_menus.h"
#include "record_window/splash/frm_splash_names.h"

#include <filesystem>
#include <sys/stat.h>

namespace melodrion {

namespace {
constexpr const char* IdleCaption = "Melodrion 5.0x64 - My Music Collection";

std::string fieldText(const CatalogRecord& r, Field f) { return std::string(r.field(f)); }
} // namespace

std::string recordedText(std::int32_t currentNo)
{
    return "Search Results up to Opus Number <" + numberText(currentNo) + " > were recorded in file " +
           LongResultFile;
}

std::string notRecordedText(std::int32_t currentNo, const std::string& why)
{
    return "Search Results up to Opus Number <" + numberText(currentNo) + " > could NOT be recorded in file " +
           LongResultFile + " (" + why + "); the result files are as they were";
}

void exportAndTell(FrmMulti& w)
{
    try {
        w.Export();
    } catch (const WriteFailure& f) {
        w.setStatus(2, notRecordedText(w.cursor().number(), describe(f)));
        throw;
    }
    w.setStatus(2, recordedText(w.cursor().number()));
}

FrmMulti::FrmMulti(Application& app, std::shared_ptr<Catalogue> catalogue)
    : Form(app, multi_window::Window), m_catalogue(std::move(catalogue)), m_cursor(*m_catalogue)
{
    setBackColor({255, 255, 192});
    // The size is where the window opens; a person may make it larger or maximise it to see
    // more of the listed lines.
    setBorderStyle(false, true);
    setSize(12315, 8220);
    setCaption(IdleCaption);
    setStatusPanels({"CAPS", ""}, "Program Message Area");
    buildMenus();

    onClick(multi_window::ExitItem, [this] { exitProgram(); });
    onClick(multi_window::ByOpusNumberItem, [this] { byOpusNo(); });
    onClick(multi_window::PrintShownItem, [this] { printShown(); });
    onClick(multi_window::SaveShownItem, [this] { saveShown(); });
    installMultiSearches(*this);
    installMultiExports(*this);
}

FrmMulti::~FrmMulti() = default;

void FrmMulti::buildMenus()
{
    using namespace multi_window;
    using M = MenuLine;
    addMenus({
        M::menu(FileMenu, "&File"),
        M::item(PrintShownItem, "&Print Shown", "Ctrl+P"),
        M::item(SaveShownItem, "&Save Shown", "Ctrl+S"),
        M::separator(),
        M::item(ExportByIdentityItem, "Export by &Identity", "Ctrl+I"),
        M::item(ExportByComposerItem, "Export by &Composer", "Ctrl+C"),
        M::separator(),
        M::item(MenuKeyItem, "Menu      F10"),
        M::separator(),
        M::item(ExitItem, "E&xit        Alt+X"),

        M::menu(ViewMenu, "&View"),
        M::item(ByOpusNumberItem, "By Opus No", "Ctrl+O"),

    });
    addMenus(searchMenuLines({{FindMenu, "Fin&d"},
                              {{{FindIdentityItem, "&Identity"},
                                {FindComposerItem, "&Composer"},
                                {FindTitleItem, "&Title"},
                                {FindOrchestraItem, "&Orchestra"},
                                {FindSoloistsItem, "&Soloists"},
                                {FindCoverItem, "Co&ver"},
                                {FindAnyNameItem, "Any &Name"}}},
                              {SeekMenu, "See&k"},
                              {{{SeekComposerTitleItem, "Composer and Title"},
                                {SeekTitleOrchestraItem, "Title and Orchestra"},
                                {SeekOrchestraSoloistsItem, "Orchestra and Soloists"},
                                {SeekTitleSoloistsItem, "Title and Soloists"},
                                {SeekComposerOrchestraItem, "Composer and Orchestra"},
                                {SeekComposerSoloistsItem, "Composer and Soloists"}}},
                              {LookupMenu, "ID+&Lookup"},
                              {{{LookupComposerItem, "&Composer and Identity"},
                                {LookupTitleItem, "&Title and Identity"},
                                {LookupOrchestraItem, "&Orchestra/Conductor and Identity"},
                                {LookupSoloistsItem, "&Soloitsts and Identity"},
                                {LookupCoverItem, "&Cover and Identity"}}},
                              {IdSearchMenu, "ID+&Search"},
                              {{{IdSearchComposerTitleItem, "Composer and &Title and Identity"},
                                {IdSearchComposerOrchestraItem, "Composer and &Orchestra and Identity"},
                                {IdSearchComposerSoloistItem, "Composer and &Soloist and Identity"},
                                {IdSearchComposerCoverItem, "Composer and &Cover and Identity"}}}}));
    addMenus({
        // The help windows bind their own handlers to these items.
        M::menu(HelpMenu, "&Help"),
        M::item(ShortcutKeysItem, "Shortcut Keys", "Shift+F1"),
        M::item(HelpItem, "Help", "Ctrl+F1"),
        M::separator(),
        M::item(AboutItem, "About ..."),
    });
}

DrawingArea& FrmMulti::drawing() { return app().platform().drawingArea(*this); }

void FrmMulti::closeRecordFile()
{
    if (m_cursor.holdsFile()) {
        app().removeOpenFileCloser(this);
        m_cursor.closeFile();
    }
}

void FrmMulti::onLoad()
{
    if (Form* record = app().findForm(record_window::Window))
        app().unload(*record);
    const PathMap& paths = app().paths();
    closeRecordFile();
    m_cursor.start(paths.host(RecordFileName));
    app().addOpenFileCloser(this, [this] { m_cursor.closeFile(); });
    ensureDirectory(paths.host("C:\\Program Files"));
    ensureDirectory(paths.host(InstallDir));
    setMenuEnabled(multi_window::PrintShownItem, false);
    setMenuEnabled(multi_window::SaveShownItem, false);
    // A new load starts idle: nothing listed, nothing in the page buffer, no page printed.
    ClearArrays();
    m_page.beginSearch("");
    drawing().clear();
}

void FrmMulti::onUnload() { closeRecordFile(); }

void FrmMulti::ShowCR()
{
    m_cursor.read();
    listRecordBuffer();
}

void FrmMulti::listRecordBuffer()
{
    m_page.nextRow();
    const CatalogRecord& r = m_cursor.entry();
    DrawingArea& area = drawing();
    // A search lists thousands of entries: the lines and cells are made in kept room.
    m_line.assign(r.field(Field::Identity)).append(5, ' ').append(r.field(Field::Composer)).append(5, ' ');
    m_line.append(r.field(Field::Title));
    area.printText(m_line);
    area.printText(r.field(Field::Orchestra));
    area.printText(r.field(Field::Soloists));
    area.printItems({PrintItem::Text(fieldText(r, Field::Cover)), PrintItem::TabTo(120), PrintItem::Text("Opus No ="),
                     PrintItem::Number(m_cursor.number())});
    m_page.fill(r, m_cursor.number()); // a ninth row fails here, after the text lines

    area.printText(rule('_'));
    if (area.keepsRows())
        describeListedRow(area);
    static const std::string head = std::string(IdleCaption) + " - Opus No: ";
    setCaption(m_listedCaption, head, m_cursor.number(), m_cursor.count());
}

void FrmMulti::describeListedRow(DrawingArea& area) const
{
    const CatalogRecord& r = m_cursor.entry();
    std::string number;
    appendNumberText(number, m_cursor.number());
    // The number first: it is what a person answering the page's question goes by.
    area.describeRow({{"Opus No", number},
                      {"Identity", fieldText(r, Field::Identity)},
                      {"Composer", fieldText(r, Field::Composer)},
                      {"Opus Title", fieldText(r, Field::Title)},
                      {"Orchestra Conductor", fieldText(r, Field::Orchestra)},
                      {"Soloists", fieldText(r, Field::Soloists)},
                      {"Cover", fieldText(r, Field::Cover)}});
}

void FrmMulti::ShowSRN()
{
    static const std::string head = std::string(IdleCaption) + " - Searching Opus #: ";
    setCaption(m_searchCaption, head, m_cursor.searched(), m_cursor.count());
}

void FrmMulti::showCA() { setCaption(IdleCaption); }

void FrmMulti::ClearArrays() { m_page.clear(); }

void FrmMulti::PrintRecords()
{
    setMenuEnabled(multi_window::SaveShownItem, false);
    Printer& p = app().platform().printer();
    p.setFont(PrintFont, PrintPoints);
    const std::int32_t page = m_page.printed();
    p.printEmptyLine();
    p.printItems({PrintItem::Text("Melodrion 5.0x64 - My Music Collection: Printed on " + printedAt(app().platform()))});
    for (int& row = m_page.PageRow = 1; row <= PageRows; ++row) {
        p.printItems({PrintItem::Text(rule('_'))});
        p.printEmptyLine();
        for (int column = 1; column <= 5; ++column)
            p.printItems({PrintItem::Text(cell(row, column))});
        p.printItems({PrintItem::Text(rule('_'))});
    }
    p.printEmptyLine();
    p.printItems({PrintItem::Text(m_page.SearchLabel + " Page " + numberText(page))});
    ClearArrays();
}

void FrmMulti::Export()
{
    const PathMap& paths = app().paths();
    auto writePage = [this](OutputFile& longFile, OutputFile& shortFile) { m_page.write(longFile, shortFile); };
    // The two files take the page together or not at all: a file that cannot take its eight lines
    // leaves both at their length before the page.
    if (!m_pageFailure.empty())
        throw WriteFailure(paths.host(LongResultFile),
                           "no page is recorded after one that could NOT be (" + m_pageFailure + ")");
    if (!m_holdResults) {
        AppendSet set;
        writePage(set.add(paths.host(LongResultFile)), set.add(paths.host(ShortResultFile)));
        set.close();
        return;
    }
    try {
        if (!m_results) {
            auto set = std::make_unique<AppendSet>();
            m_longResults = &set->add(paths.host(LongResultFile));
            m_shortResults = &set->add(paths.host(ShortResultFile));
            m_results = std::move(set);
        }
        writePage(*m_longResults, *m_shortResults);
        m_results->settle();
    } catch (const WriteFailure& f) {
        m_results.reset(); // cut back to the pages saved before
        m_pageFailure = describe(f);
        throw;
    } catch (...) {
        m_results.reset();
        throw;
    }
}

void FrmMulti::releaseResultFiles()
{
    m_holdResults = false;
    if (!m_results)
        return;
    const std::unique_ptr<AppendSet> set = std::move(m_results);
    try {
        set->close();
    } catch (const WriteFailure& f) {
        setStatus(2, "Search Results could NOT be recorded in file " + std::string(LongResultFile) + " (" +
                         describe(f) + ")");
    } catch (const std::exception&) {
    }
}

void FrmMulti::printShown()
{
    PrintRecords();
    ClearArrays();
    app().platform().printer().endDoc();
    drawing().clear();
    setMenuEnabled(multi_window::SaveShownItem, false);
    setMenuEnabled(multi_window::PrintShownItem, false);
}

void FrmMulti::saveShown()
{
    // A failed write is told in panel 2 and ends the command there; any other failure ends it
    // quietly at the failing step.
    try {
        const auto longFile = app().paths().host(LongResultFile);
        struct stat st {};
        if (::lstat(longFile.c_str(), &st) != 0) {
            try {
                createFile(longFile);
            } catch (const WriteFailure& f) {
                setStatus(2, "The file " + std::string(LongResultFile) + " could NOT be created (" + describe(f) + ")");
            }
            return;
        }
        exportAndTell(*this);
        ClearArrays();
        drawing().clear();
        setMenuEnabled(multi_window::PrintShownItem, false);
        setMenuEnabled(multi_window::SaveShownItem, false);
    } catch (const std::exception&) {
    }
}

void FrmMulti::exitProgram()
{
    closeRecordFile();
    app().end();
}

void FrmMulti::byOpusNo()
{
    closeRecordFile();
    app().unload(*this);
    app().show(app().form(splash_window::Window));
}

bool FrmMulti::keyDown(const KeyChord& chord)
{
    if (chord.key == "X" && chord.alt && !chord.ctrl && !chord.shift) {
        exitProgram();
        return true;
    }
    return false;
}

} // namespace melodrion
