#include "frm_multi.h"

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/file_set.h"
#include "platform/keys.h"
#include "platform/number_text.h"
#include "platform/text_files.h"
#include "printing/print_layout.h"
#include "record_window/frm_istoriki.h"

#include <filesystem>
#include <sys/stat.h>

namespace melodrion {

namespace {
constexpr const char* IdleCaption = "Melodrion 5.0x64 - My Music Collection";

std::string fieldText(const CatalogRecord& r, Field f) { return std::string(r.field(f)); }

// The long result line of a row: columns 2 to 5, then 1, then the closing rule.
void writeLongLine(OutputFile& out, const std::array<std::string, FrmMulti::PageColumns>& row)
{
    static const std::string closing = "   " + std::string(80, '_') + "\r\n";
    for (std::size_t c : {1, 2, 3, 4, 0})
        out.write(row[c]);
    out.write(closing);
}

// The short result line: Composer, Title, Orchestra, Soloists, trimmed, three blanks apart.
void writeShortLine(OutputFile& out, const std::array<std::string, FrmMulti::PageColumns>& row)
{
    out.write(trimBlanks(row[5]));
    for (std::size_t c : {6, 2, 3}) {
        out.write("   ");
        out.write(trimBlanks(row[c]));
    }
    out.write("\r\n");
}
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
        w.setStatus(2, notRecordedText(w.CurrentNo, describe(f)));
        throw;
    }
    w.setStatus(2, recordedText(w.CurrentNo));
}

FrmMulti::FrmMulti(Application& app) : Form(app, "frmMulti")
{
    setBackColor({255, 255, 192});
    // The size is where the window opens; a person may make it larger or maximise it to see
    // more of the listed lines.
    setBorderStyle(false, true);
    setSize(12315, 8220);
    setCaption(IdleCaption);
    setStatusPanels({"CAPS", ""}, "Program Message Area");
    buildMenus();

    onClick("mnuExit", [this] { exitProgram(); });
    onClick("mnuTelos", [this] { byOpusNo(); });
    onClick("mnuPrint", [this] { printShown(); });
    onClick("mnuExport", [this] { saveShown(); });
    installMultiSearches(*this);
    installMultiExports(*this);
}

FrmMulti::~FrmMulti() = default;

void FrmMulti::buildMenus()
{
    auto top = [&](const char* name, const char* caption) { addMenu({name, caption, "", "", true, true, false}); };
    auto item = [&](const char* parent, const char* name, const char* caption, const char* shortcut = "") {
        addMenu({name, caption, shortcut, parent, true, true, false});
    };
    auto separator = [&](const char* parent) { addMenu({"", "-", "", parent, true, true, true}); };

    top("mnuMulti", "&File");
    item("mnuMulti", "mnuPrint", "&Print Shown", "Ctrl+P");
    item("mnuMulti", "mnuExport", "&Save Shown", "Ctrl+S");
    separator("mnuMulti");
    item("mnuMulti", "mnuSaveAllIdentity", "Export by &Identity", "Ctrl+I");
    item("mnuMulti", "mnuSaveAll", "Export by &Composer", "Ctrl+C");
    separator("mnuMulti");
    item("mnuMulti", "mnuMenu", "Menu      F10");
    separator("mnuMulti");
    item("mnuMulti", "mnuExit", "E&xit        Alt+X");

    top("mnuView", "&View");
    item("mnuView", "mnuTelos", "By Opus No", "Ctrl+O");

    top("mnuSearch", "Fin&d");
    item("mnuSearch", "mnuEpo", "&Identity", "F5");
    item("mnuSearch", "mnuOno", "&Composer", "F6");
    item("mnuSearch", "mnuTitlos", "&Title", "F7");
    item("mnuSearch", "mnuAlloi", "&Orchestra", "F8");
    item("mnuSearch", "mnuEkdot", "&Soloists", "F9");
    item("mnuSearch", "mnuCover", "Co&ver", "F11");
    separator("mnuSearch");
    item("mnuSearch", "mnuAnyAuthorTitle", "Any &Name", "Shift+F6");

    top("mnuSearch1", "See&k");
    item("mnuSearch1", "mnuAuthorTitle", "Composer and Title", "Ctrl+F6");
    item("mnuSearch1", "mnuTitleAlloi", "Title and Orchestra", "Ctrl+F7");
    item("mnuSearch1", "mnuAlloiEkdot", "Orchestra and Soloists", "Ctrl+F8");
    separator("mnuSearch1");
    item("mnuSearch1", "mnuTitleEkdot", "Title and Soloists", "Ctrl+F9");
    item("mnuSearch1", "mnuAuthorAlloi", "Composer and Orchestra", "Ctrl+F11");
    item("mnuSearch1", "mnuAuthorEkdot", "Composer and Soloists", "Ctrl+F12");

    top("mnuLookup", "ID+&Lookup");
    item("mnuLookup", "mnuIDComposer", "&Composer and Identity", "Ctrl+Shift+F6");
    item("mnuLookup", "mnuIDtitle", "&Title and Identity", "Ctrl+Shift+F7");
    item("mnuLookup", "mnuIDorchestra", "&Orchestra/Conductor and Identity", "Ctrl+Shift+F8");
    item("mnuLookup", "mnuISsoloists", "&Soloitsts and Identity", "Ctrl+Shift+F9");
    item("mnuLookup", "mnuIDcover", "&Cover and Identity", "Ctrl+Shift+F11");

    top("mnuIDSearch", "ID+&Search");
    item("mnuIDSearch", "mnuIDComposerTitle", "Composer and &Title and Identity", "Ctrl+Shift+F1");
    item("mnuIDSearch", "mnuIDComposerOrchestra", "Composer and &Orchestra and Identity", "Ctrl+Shift+F2");
    item("mnuIDSearch", "mnuIDComposerSoloist", "Composer and &Soloist and Identity", "Ctrl+Shift+F3");
    item("mnuIDSearch", "mnuIDComposerCover", "Composer and &Cover and Identity", "Ctrl+Shift+F4");

    // The help windows bind their own handlers to these items.
    top("mnuHelp", "&Help");
    item("mnuHelp", "mnuHelp1", "Shortcut Keys", "Shift+F1");
    item("mnuHelp", "mnuHelp2", "Help", "Ctrl+F1");
    separator("mnuHelp");
    item("mnuHelp", "mnuAbout", "About ...");
}

DrawingArea& FrmMulti::drawing() { return app().platform().drawingArea(*this); }

RecordFile& FrmMulti::recordFile()
{
    if (!m_file)
        throw Failure(Condition::General, "the record file is not open");
    return *m_file;
}

void FrmMulti::closeRecordFile()
{
    if (m_file) {
        app().removeOpenFileCloser(this);
        m_file.reset();
    }
}

void FrmMulti::onLoad()
{
    if (Form* record = app().findForm("frmIstoriki"))
        app().unload(*record);
    const PathMap& paths = app().paths();
    closeRecordFile();
    m_file = std::make_unique<RecordFile>(paths.host(RecordFileName));
    app().addOpenFileCloser(this, [this] { m_file.reset(); });
    CurrentNo = 1;
    RecordCount = m_file->count();
    ensureDirectory(paths.host("C:\\Program Files"));
    ensureDirectory(paths.host(InstallDir));
    setMenuEnabled("mnuPrint", false);
    setMenuEnabled("mnuExport", false);
    // A new load starts idle: nothing listed, nothing in the page buffer, no page printed.
    ClearArrays();
    PageCounter = 0;
    SearchLabel.clear();
    drawing().clear();
}

void FrmMulti::onUnload() { closeRecordFile(); }

std::string& FrmMulti::cell(int row, int column)
{
    if (row < 1 || row > PageRows || column < 1 || column > PageColumns)
        throw Failure(Condition::SubscriptOutOfRange, "Subscript out of range");
    return PageBuffer[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void FrmMulti::ShowCR()
{
    recordFile().read(CurrentNo, RecordBuffer);
    listRecordBuffer();
}

void FrmMulti::listRecordBuffer()
{
    ++PageRow;
    const CatalogRecord& r = RecordBuffer;
    DrawingArea& area = drawing();
    // A search lists thousands of entries: the lines and cells are made in kept room.
    m_line.assign(r.field(Field::Identity)).append(5, ' ').append(r.field(Field::Composer)).append(5, ' ');
    m_line.append(r.field(Field::Title));
    area.printText(m_line);
    area.printText(r.field(Field::Orchestra));
    area.printText(r.field(Field::Soloists));
    area.printItems({PrintItem::Text(fieldText(r, Field::Cover)), PrintItem::TabTo(120), PrintItem::Text("Opus No ="),
                     PrintItem::Number(CurrentNo)});

    std::string& first = cell(PageRow, 1); // a ninth row fails here, after the text lines
    first.assign(r.field(Field::Identity)).append(35, ' ').append("Opus No =");
    appendNumberText(first, CurrentNo);
    cell(PageRow, 2).assign(r.field(Field::Composer)).append("  ").append(r.field(Field::Title));
    cell(PageRow, 3).assign(r.field(Field::Orchestra));
    cell(PageRow, 4).assign(r.field(Field::Soloists));
    cell(PageRow, 5).assign(r.field(Field::Cover));
    cell(PageRow, 6).assign(r.field(Field::Composer));
    cell(PageRow, 7).assign(r.field(Field::Title));

    area.printText(rule('_'));
    static const std::string head = std::string(IdleCaption) + " - Opus No: ";
    setCaption(m_listedCaption, head, CurrentNo, RecordCount);
}

void FrmMulti::ShowSRN()
{
    static const std::string head = std::string(IdleCaption) + " - Searching Opus #: ";
    setCaption(m_searchCaption, head, SearchCounter, RecordCount);
}

void FrmMulti::showCA() { setCaption(IdleCaption); }

void FrmMulti::ClearArrays()
{
    for (auto& row : PageBuffer)
        for (auto& cellText : row)
            cellText.clear();
    PageRow = 0;
}

void FrmMulti::PrintRecords()
{
    setMenuEnabled("mnuExport", false);
    Printer& p = app().platform().printer();
    p.setFont(PrintFont, PrintPoints);
    ++PageCounter;
    p.printEmptyLine();
    p.printItems({PrintItem::Text("Melodrion 5.0x64 - My Music Collection: Printed on " + printedAt(app().platform()))});
    for (PageRow = 1; PageRow <= PageRows; ++PageRow) {
        p.printItems({PrintItem::Text(rule('_'))});
        p.printEmptyLine();
        for (int column = 1; column <= 5; ++column)
            p.printItems({PrintItem::Text(cell(PageRow, column))});
        p.printItems({PrintItem::Text(rule('_'))});
    }
    p.printEmptyLine();
    p.printItems({PrintItem::Text(SearchLabel + " Page " + numberText(PageCounter))});
    ClearArrays();
}

void FrmMulti::Export()
{
    const PathMap& paths = app().paths();
    auto writePage = [this](OutputFile& longFile, OutputFile& shortFile) {
        // Written straight from the page's cells into the files' buffers.
        for (PageRow = 1; PageRow <= PageRows; ++PageRow)
            writeLongLine(longFile, PageBuffer[static_cast<std::size_t>(PageRow - 1)]);
        for (PageRow = 1; PageRow <= PageRows; ++PageRow)
            writeShortLine(shortFile, PageBuffer[static_cast<std::size_t>(PageRow - 1)]);
    };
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
    setMenuEnabled("mnuExport", false);
    setMenuEnabled("mnuPrint", false);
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
        setMenuEnabled("mnuPrint", false);
        setMenuEnabled("mnuExport", false);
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
    app().show(app().form("frmSplash"));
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
