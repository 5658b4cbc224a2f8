// The record window's controls and menus as its window definition lays them out (twips, from
// the top left of the area below the menu bar).
#include "frm_istoriki.h"

namespace melodrion {
namespace {

constexpr Rgb LightYellow{255, 255, 128};
constexpr Rgb Orange{255, 128, 0};
constexpr Rgb Yellow{255, 255, 0};
constexpr Rgb Pink{255, 192, 192};
constexpr Rgb Olive{192, 192, 0};
constexpr Rgb Blue{0, 0, 255};

FontSpec buttonFont() { return {"MS Sans Serif", 8.25, true, false}; }
FontSpec boxFont() { return {"MS Sans Serif", 9.75, true, false}; }
FontSpec listFont() { return {"Arial", 8.25, true, false}; }

Control button(std::string name, std::string caption, std::string tooltip, Rect r, Rgb color)
{
    Control c;
    c.name = std::move(name);
    c.kind = ControlKind::Button;
    c.caption = std::move(caption);
    c.tooltip = std::move(tooltip);
    c.rect = r;
    c.backColor = color;
    c.font = buttonFont();
    return c;
}

Control label(std::string name, std::string caption, Rect r, FontSpec font = buttonFont())
{
    Control c;
    c.name = std::move(name);
    c.kind = ControlKind::Label;
    c.caption = std::move(caption);
    c.rect = r;
    c.font = font;
    c.transparent = true;
    return c;
}

Control textBox(std::string name, int maxLength, Rect r, bool blue, bool multiLine = false)
{
    Control c;
    c.name = std::move(name);
    c.kind = ControlKind::TextBox;
    c.maxLength = maxLength;
    c.multiLine = multiLine;
    c.rect = r;
    c.font = boxFont();
    c.backColor = Rgb{255, 255, 255};
    if (blue)
        c.foreColor = Blue;
    return c;
}

Control picture(std::string name, ControlKind kind, std::string tooltip, Rect r)
{
    Control c;
    c.name = std::move(name);
    c.kind = kind;
    c.tooltip = std::move(tooltip);
    c.rect = r;
    c.stretch = true;
    return c;
}

} // namespace

void FrmIstoriki::buildControls()
{
    // Top row: the finds and MULTI.
    const struct { const char* name; const char* caption; const char* tip; } finds[] = {
        {"cmdFindISBN", "IDENTIT&Y", "Find a Medium Identity"},
        {"cmdFindAuthor", "&COMPOSER", "Find a Composer"},
        {"cmdFindTitle", "&TITLE", "Find the Title of an Opus"},
        {"cmdFindAlloi", "&ORCHESTRA", "Find an Orchestra or Conductor"},
        {"cmdFindEkdot", "SO&LOISTS", "Find a Soloist"},
        {"cmdCover", "CO&VER", "Find Cover Information"},
    };
    int x = 120;
    for (const auto& f : finds) {
        addControl(button(f.name, f.caption, f.tip, {x, 90, 1500, 375}, LightYellow));
        x += 1560;
    }
    addControl(button("cmdMulti", "&MULTI", "Switch to Multi Mode", {x, 90, 1500, 375}, Olive));

    // The six fields with their labels.
    const int labelX = 120, labelW = 1500, boxX = 1740, boxW = 7560;
    addControl(label("Label1", "IDENTITY", {labelX, 600, labelW, 255})).rightAligned = true;
    addControl(textBox("txtEpo", 45, {boxX, 570, boxW, 315}, false));
    addControl(label("Label2", "COMPOSER", {labelX, 960, labelW, 255})).rightAligned = true;
    addControl(textBox("txtOno", 45, {boxX, 930, boxW, 315}, true));
    addControl(label("Label3", "OPUS TITLE", {labelX, 1320, labelW, 255})).rightAligned = true;
    addControl(textBox("txtTitlos", 60, {boxX, 1290, boxW, 315}, true));
    addControl(label("Label8", "ORCHESTRA", {labelX, 1650, labelW, 255})).rightAligned = true;
    addControl(label("Label4", "CONDUCTOR", {labelX, 1860, labelW, 255})).rightAligned = true;
    addControl(textBox("txtAlloi", 75, {boxX, 1650, boxW, 465}, true));
    addControl(label("Label5", "SOLOISTS", {labelX, 2220, labelW, 255})).rightAligned = true;
    addControl(textBox("txtEkdot", 115, {boxX, 2190, boxW, 735}, true, true));
    addControl(label("Label6", "COVER", {labelX, 3030, labelW, 255})).rightAligned = true;
    addControl(textBox("txtSp", 115, {boxX, 3000, boxW, 315}, false));

    addControl(picture("Image1", ControlKind::Image, "", {9420, 570, 735, 735})).accessibleName = "Medium";
    addControl(picture("Picture3", ControlKind::PictureBox, "Click to View ...", {10260, 570, 780, 2745}));

    // Under the fields: First and Last at the ends, the re-sort notice between them.
    addControl(button("CmdFirst", "<", "First Opus", {120, 3420, 555, 330}, LightYellow));
    Control& notice = addControl(label("Label18", "In this Session your Music Collection has not been Re-Sorted Yet",
                                       {1740, 3450, 7560, 255}));
    notice.foreColor = Rgb{128, 0, 0};
    addControl(button("CmdLast", ">", "Last Opus", {10485, 3420, 555, 330}, LightYellow));

    // The button row.
    const struct { const char* name; const char* caption; const char* tip; Rgb color; } row[] = {
        {"cmdExit", "E&XIT", "End Melodrion", Olive},
        {"cmdFindcode", " OP&US #", "View a Specific Opus Number", LightYellow},
        {"cmdEndPrint", "PRINT", "Print all Selected Opus Numbers", Pink},
        {"cmdPrevious", "<-- PREVIOUS", "Previous Opus Number", Orange},
        {"cmdNext", "NEXT -->", "Next Opus Number", Orange},
        {"cmdPrint", "TO PRINT", "Select this Opus Number to Print", Pink},
        {"Command10", "IMAGE", "Show or Hide a Cover Image", LightYellow},
        {"Command5", "EX&PAND", "Expand/Shrink View for New Opus", Olive},
    };
    x = 120;
    for (const auto& b : row) {
        addControl(button(b.name, b.caption, b.tip, {x, 3870, 1290, 435}, b.color));
        x += 1365;
    }

    // The edit row, uncovered by the expanded view.
    Control& p1 = addControl(picture("Picture1", ControlKind::PictureBox, "Click to view ...", {120, 4470, 1290, 555}));
    p1.visible = false;
    addControl(button("cmdPaste", "P&ASTE OPUS", "Paste to this Opus Number", {2280, 4530, 2040, 435}, Yellow));
    addControl(button("cmdCorrect", "&SAVE OPUS", "Save this Opus Number", {4560, 4530, 2040, 435}, Yellow));
    addControl(button("cmdNew", "&NEW OPUS", "New Blank Opus Number", {6840, 4530, 2040, 435}, Yellow));
    Control& p2 = addControl(picture("Picture2", ControlKind::PictureBox, "Click to view ...", {9750, 4470, 1290, 555}));
    p2.visible = false;

    // The lookup lists: two columns of four, each with its title above it and its Add button beside it.
    const struct { const char* combo; const char* title; const char* titleText; const char* shown; const char* add; int col; int row; } lists[] = {
        {"Combo1", "Label9", "COMPOSERS", "COMPOSERS", "Command1", 0, 0},
        {"Combo3", "Label11", "OPUS TITLE", "OPUS TITLE", "Command3", 0, 1},
        {"Combo4", "Label12", "ORCHESTRAS", "ORCHESTRAS", "Command4", 0, 2},
        {"Combo2", "Label10", "CONDUCTORS", "CONDUCTORS", "Command2", 0, 3},
        {"Combo6", "Label14", "SOLOISTS   A - K", "SOLOISTS  A - K", "Command6", 1, 0},
        {"Combo7", "Label15", "SOLOISTS   L - Z", "SOLOISTS  L - Z", "Command7", 1, 1},
        {"Combo8", "Label16", "VOCAL-CHOIR", "VOCAL-CHOIR", "Command8", 1, 2},
        {"Combo9", "Label17", "LABELS", "LABELS", "Command9", 1, 3},
    };
    for (const auto& l : lists) {
        int lx = l.col == 0 ? 360 : 5760;
        int ly = 5280 + l.row * 780;
        addControl(label(l.title, l.titleText, {lx, ly, 4215, 240}, listFont()));
        Control combo;
        combo.name = l.combo;
        combo.kind = ControlKind::ComboBox;
        combo.text = l.shown;
        combo.rect = {lx, ly + 240, 4215, 315};
        combo.font = listFont();
        // A screen reader names the list by its title and tells the eight Add buttons apart.
        combo.accessibleName = l.titleText;
        addControl(std::move(combo));
        addControl(button(l.add, "Add", "", {lx + 4275, ly + 210, 495, 375}, LightYellow)).accessibleName =
            std::string("Add to ") + l.titleText;
    }
    // The instruments list has no file and no handler; it stays hidden.
    Control& instrumentsTitle = addControl(label("Label13", "INSTRUMENTS", {5760, 8400, 4215, 240}, listFont()));
    instrumentsTitle.visible = false;
    Control instruments;
    instruments.name = "Combo5";
    instruments.kind = ControlKind::ComboBox;
    instruments.text = "INSTRUMENTS";
    instruments.rect = {5760, 8640, 4215, 315};
    instruments.font = listFont();
    instruments.accessibleName = "INSTRUMENTS";
    instruments.visible = false;
    addControl(std::move(instruments));

    // The cover panel, beyond the right edge of the narrow window.
    Control& coverCaption = addControl(label("Label19", "", {11280, 150, 2700, 255}));
    coverCaption.tooltip = "Click to copy to Clipboard";
    Control& back = addControl(label("Label20", "BACK", {14040, 150, 720, 255}));
    back.tooltip = "Click to view Back Cover";
    Control& cover = addControl(picture("Image2", ControlKind::Image, "Click to enlarge the image", {11280, 480, 3615, 5415}));
    cover.border = true;

    setStatusPanels({"", "", "CAPS", "NUM", "DATE"}, "Program Message Area");
}

void FrmIstoriki::buildMenus()
{
    auto top = [&](const char* name, const char* caption) { addMenu({name, caption, "", "", true, true, false}); };
    auto item = [&](const char* parent, const char* name, const char* caption, const char* shortcut = "") {
        addMenu({name, caption, shortcut, parent, true, true, false});
    };
    auto separator = [&](const char* parent) { addMenu({"", "-", "", parent, true, true, true}); };

    top("mnuFile", "&File");
    item("mnuFile", "mnuCoverImage", "Cover Image", "Ctrl+G");
    item("mnuFile", "mnuBackUp", "&BackUp", "Ctrl+B");
    item("mnuFile", "mnuCountMedia", "&Media Counting", "Ctrl+M");
    separator("mnuFile");
    item("mnuFile", "mnuMenu", "\xCC" "enu      F10");
    separator("mnuFile");
    item("mnuFile", "mnuEnd", "E&xit         Alt+X");

    top("mnuView", "Vie&w");
    item("mnuView", "mnuNext", "Nex&t Opus No", "F2");
    item("mnuView", "mnuPrevious", "P&revious Opus No", "F1");
    separator("mnuView");
    item("mnuView", "mnuMulti", "&Multi Mode      Alt+M");

    top("mnuEdit", "&Edit");
    item("mnuEdit", "mnuNew", "&New Opus No", "F12");
    item("mnuEdit", "mnuSave", "&Save Opus No", "F3");
    item("mnuEdit", "mnuPaste", "&Paste Opus No", "Shift+F12");
    separator("mnuEdit");
    item("mnuEdit", "mnuDelete", "Delete Opus No", "Shift+Del");

    top("mnuFind", "Fin&d");
    item("mnuFind", "mnuCodeNo", "Op&us No", "F4");
    separator("mnuFind");
    item("mnuFind", "mnuISBN", "&Identity", "F5");
    item("mnuFind", "mnuAuthor", "&Composer", "F6");
    item("mnuFind", "mnuTitle", "&Title", "F7");
    item("mnuFind", "mnuAlloi", "&Orchestra", "F8");
    item("mnuFind", "mnuEkdot", "&Soloists", "F9");
    item("mnuFind", "mnuCover", "Co&ver", "F11");
    separator("mnuFind");
    item("mnuFind", "mnuAnyAuthorTitle", "Any &Name", "Shift+F6");

    top("mnuSeek", "See&k");
    item("mnuSeek", "mnuAuthorTitle", "Composer and Title", "Ctrl+F6");
    item("mnuSeek", "mnuTitleAlloi", "Title and Orchestra", "Ctrl+F7");
    item("mnuSeek", "mnuAlloiEkdot", "Orchestra and Soloists", "Ctrl+F8");
    separator("mnuSeek");
    item("mnuSeek", "mnuTitleEkdot", "Title and Soloists", "Ctrl+F9");
    item("mnuSeek", "mnuAuthorAlloi", "Composer and Orchestra", "Ctrl+F11");
    item("mnuSeek", "mnuAuthorEkdot", "Composer and Soloists", "Ctrl+F12");

    top("mnuLookup", "ID+Lookup");
    item("mnuLookup", "mnuIDComposer", "Composer and Identity", "Ctrl+Shift+F6");
    item("mnuLookup", "mnuIDtitle", "Title and Identity", "Ctrl+Shift+F7");
    item("mnuLookup", "mnuIDorchestra", "Orchestra/Conductor and Identity", "Ctrl+Shift+F8");
    item("mnuLookup", "mnuIDsoloists", "Soloists and identity", "Ctrl+Shift+F9");
    item("mnuLookup", "mnuIDcover", "Cover and Identity", "Ctrl+Shift+F11");

    top("mnuIDSearch", "ID+Search");
    item("mnuIDSearch", "mnuIDComposerTitle", "Composer and Title and Identity", "Ctrl+Shift+F1");
    item("mnuIDSearch", "mnuIDComposerOrchestra", "Composer and &Orchestra and Identity", "Ctrl+Shift+F2");
    item("mnuIDSearch", "mnuIDComposerSoloist", "Composer and Soloist and Identity", "Ctrl+Shift+F3");
    item("mnuIDSearch", "mnuIDComposerCover", "Composer and Cover and identity", "Ctrl+Shift+F4");

    top("mnuSort", "So&rt");
    item("mnuSort", "mnuSortComp", "Sort by &Composer");
    item("mnuSort", "mnuSortId", "Sort by &Identity");

    top("mnuPrintRangeMenu", "PrintRan&ge");
    item("mnuPrintRangeMenu", "mnuPrintCollection", "P&rint Collection (6/A4)", "Ctrl+R");
    item("mnuPrintRangeMenu", "mnuPrintRange", "Print for &Filing (3/A4)", "Ctrl+F");

    top("mnuDedication", "K. Andreou");
    item("mnuDedication", "mnuDedicationItem", "K. Andreou");

    top("mnuAbout", "&Help");
    item("mnuAbout", "mnuHelp", "Shortcut Keys", "Shift+F1");
    item("mnuAbout", "mnuHelp1", "Help", "Ctrl+F1");
    separator("mnuAbout");
    item("mnuAbout", "mnuAbout1", "About ...");
}

} // namespace melodrion
