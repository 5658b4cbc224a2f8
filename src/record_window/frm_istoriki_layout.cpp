// The record window's controls and menus as its window definition lays them out (twips, from
// the top left of the area below the menu bar).
#include "frm_istoriki.h"
#include "search_menus.h"

#include "record_window/frm_istoriki_names.h"

namespace melodrion {

using namespace record_window;

namespace {

// The button colours group the commands: orange for the two moves, pink for the two print buttons,
// yellow for paste, save and new, olive for MULTI, EXIT and EXPAND, and light yellow for the rest.
// A new button reads correctly only if it takes the colour of its group.
constexpr Rgb LightYellow{255, 255, 128};
constexpr Rgb Orange{255, 128, 0};
constexpr Rgb Yellow{255, 255, 0};
constexpr Rgb Pink{255, 192, 192};
constexpr Rgb Olive{192, 192, 0};
constexpr Rgb Blue{0, 0, 255};

FontSpec buttonFont() { return {"MS Sans Serif", 8.25, true, false}; }
FontSpec boxFont() { return {"MS Sans Serif", 9.75, true, false}; }
FontSpec listFont() { return {"Arial", 8.25, true, false}; }

// Builds the control by value and adds nothing to the window; that happens in addControl. The name
// is what onClick, setControlCaption and click look the button up by later, so it must be the
// constant those calls use. An & in the caption marks the next letter as the Alt key of the
// button.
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

// Labels are transparent so that the window's back colour shows behind the text. The font defaults
// to the button font; the lookup list titles pass the list font instead.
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

// maxLength limits what can be typed. Without blue, foreColor is left at the default of Control,
// as for the identity and cover boxes.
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

// The kind is left to the caller because the window uses both Image and PictureBox for pictures.
// Stretch fits the picture to the rectangle, so the size given here, or set later by
// setControlSize, decides how large it appears, not the size of the file.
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

// The constructor calls this before it binds any handler, because handlers are bound by control
// name and the control must already exist. The helpers share no positions: each places its
// controls at absolute coordinates, so moving one group does not shift the others.
void FrmIstoriki::buildControls()
{
    addFindRow();
    addFields();
    addButtonRows();
    addLookupLists();
    addCoverPanel();
    setStatusPanels({"", "", "CAPS", "NUM", "DATE"}, "Program Message Area");
}

// The top row: the finds and MULTI.
void FrmIstoriki::addFindRow()
{
    // The Alt letters here are Y, C, T, O, L and V, with M for MULTI. They differ from those of
    // the other buttons (X, U, P, A, S, N) and of the menu headings (F, W, E, D, K, R, G, H), so a
    // new caption needs a letter outside all of these.
    const struct { const char* name; const char* caption; const char* tip; } finds[] = {
        {FindIdentityButton, "IDENTIT&Y", "Find a Medium Identity"},
        {FindComposerButton, "&COMPOSER", "Find a Composer"},
        {FindTitleButton, "&TITLE", "Find the Title of an Opus"},
        {FindOrchestraButton, "&ORCHESTRA", "Find an Orchestra or Conductor"},
        {FindSoloistsButton, "SO&LOISTS", "Find a Soloist"},
        {FindCoverButton, "CO&VER", "Find Cover Information"},
    };
    // Each button is 1500 wide with a gap of 60, hence the step of 1560. The six finds start at
    // 120, 1680 and so on up to 7920, which leaves x at 9480 for MULTI; it ends at 10980, inside
    // NarrowWidth. A seventh find would push MULTI past that edge.
    int x = 120;
    for (const auto& f : finds) {
        addControl(button(f.name, f.caption, f.tip, {x, 90, 1500, 375}, LightYellow));
        x += 1560;
    }
    addControl(button(MultiButton, "&MULTI", "Switch to Multi Mode", {x, 90, 1500, 375}, Olive));
}

// The six fields with their labels, the media icon and the picture beside them.
void FrmIstoriki::addFields()
{
    // Labels span 120 to 1620 and boxes 1740 to 9300; the media icon starts at 9420, so a wider
    // box would run under it.
    const int labelX = 120, labelW = 1500, boxX = 1740, boxW = 7560;
    struct Label {
        const char* name;
        const char* caption;
        int y;
    };
    // Each box after its label (the orchestra box has two): y and height in twips, the most it
    // holds, whether it shows its text in blue and on several lines.
    const struct { Label labels[2]; const char* box; int y, height, maxLength; bool blue, multiLine; } fields[] = {
        {{{IdentityLabel, "IDENTITY", 600}}, IdentityBox, 570, 315, 45, false, false},
        {{{ComposerLabel, "COMPOSER", 960}}, ComposerBox, 930, 315, 45, true, false},
        {{{TitleLabel, "OPUS TITLE", 1320}}, TitleBox, 1290, 315, 60, true, false},
        {{{OrchestraLabel, "ORCHESTRA", 1650}, {ConductorLabel, "CONDUCTOR", 1860}}, OrchestraBox, 1650, 465, 75, true, false},
        {{{SoloistsLabel, "SOLOISTS", 2220}}, SoloistsBox, 2190, 735, 115, true, true},
        {{{CoverLabel, "COVER", 3030}}, CoverBox, 3000, 315, 115, false, false},
    };
    for (const auto& f : fields) {
        // Rows with one label leave the second entry zero-initialised, so its name is null and it
        // is skipped. Only the orchestra row fills both, at 1650 and 1860, beside one box that
        // reaches from 1650 to 2115.
        for (const Label& l : f.labels)
            if (l.name)
                addControl(label(l.name, l.caption, {labelX, l.y, labelW, 255})).rightAligned = true;
        addControl(textBox(f.box, f.maxLength, {boxX, f.y, boxW, f.height}, f.blue, f.multiLine));
    }

    // "Medium" is also the name showMediaIcon and ShowCR go back to when an entry has no icon to
    // show, so the three places must agree.
    addControl(picture(MediaIcon, ControlKind::Image, "", {9420, 570, 735, 735})).accessibleName = "Medium";
    // Ends at 3315, level with the bottom of the cover box (3000 + 315). A click opens the splash
    // window. The picture itself is loaded in loadSteps, and the box stays empty if the file is
    // missing.
    addControl(picture(FieldsPicture, ControlKind::PictureBox, "Click to View ...", {10260, 570, 780, 2745}));
}

// Under the fields: First and Last with the re-sort notice between them, the button row, and the edit
// row that the expanded view uncovers.
void FrmIstoriki::addButtonRows()
{
    addControl(button(FirstButton, "<", "First Opus", {120, 3420, 555, 330}, LightYellow));
    // This wording stays until loadSteps finds sortedBy() at 1 or 2 and replaces it. The label
    // takes the same left edge and width as the text boxes.
    Control& notice = addControl(label(ResortNotice, "In this Session your Music Collection has not been Re-Sorted Yet",
                                       {1740, 3450, 7560, 255}));
    notice.foreColor = Rgb{128, 0, 0};
    addControl(button(LastButton, ">", "Last Opus", {10485, 3420, 555, 330}, LightYellow));

    // The button row.
    const struct { const char* name; const char* caption; const char* tip; Rgb color; } row[] = {
        {ExitButton, "E&XIT", "End Melodrion", Olive},
        {OpusNumberButton, " OP&US #", "View a Specific Opus Number", LightYellow},
        {PrintButton, "PRINT", "Print all Selected Opus Numbers", Pink},
        {PreviousButton, "<-- PREVIOUS", "Previous Opus Number", Orange},
        {NextButton, "NEXT -->", "Next Opus Number", Orange},
        {ToPrintButton, "TO PRINT", "Select this Opus Number to Print", Pink},
        {ImageButton, "IMAGE", "Show or Hide a Cover Image", LightYellow},
        {ExpandButton, "EX&PAND", "Expand/Shrink View for New Opus", Olive},
    };
    // Eight buttons of 1290 with gaps of 75 give the step of 1365: the first starts at 120, the
    // last at 9675 and ends at 10965. The IMAGE caption matches a closed panel; the cover code
    // changes it to TEXT while the panel is open. keyDown clicks the previous and next buttons by
    // name for Alt with the arrow or page keys.
    int x = 120;
    for (const auto& b : row) {
        addControl(button(b.name, b.caption, b.tip, {x, 3870, 1290, 435}, b.color));
        x += 1365;
    }
    // The arrows of these captions are pictures of the way: a screen reader says the move.
    control(PreviousButton).accessibleName = "Previous";
    // control() finds the button by name, so these two lines must follow the loop that adds it.
    control(NextButton).accessibleName = "Next";

    // The edit row, uncovered by the expanded view.
    Control& p1 = addControl(picture(EditRowLeftPicture, ControlKind::PictureBox, "Click to view ...", {120, 4470, 1290, 555}));
    p1.visible = false;
    addControl(button(PasteButton, "P&ASTE OPUS", "Paste to this Opus Number", {2280, 4530, 2040, 435}, Yellow));
    addControl(button(SaveButton, "&SAVE OPUS", "Save this Opus Number", {4560, 4530, 2040, 435}, Yellow));
    addControl(button(NewButton, "&NEW OPUS", "New Blank Opus Number", {6840, 4530, 2040, 435}, Yellow));
    Control& p2 = addControl(picture(EditRowRightPicture, ControlKind::PictureBox, "Click to view ...", {9750, 4470, 1290, 555}));
    p2.visible = false;
}

// The lookup lists: two columns of four, each with its title above it and its Add button beside it.
void FrmIstoriki::addLookupLists()
{
    // titleText is the label above the list and also its accessible name; shown is the text the
    // list starts with. They are separate columns because the soloists' headings are spaced
    // differently in the two places.
    const struct { const char* combo; const char* title; const char* titleText; const char* shown; const char* add; int col; int row; } lists[] = {
        {ComposersList, ComposersTitle, "COMPOSERS", "COMPOSERS", AddComposerButton, 0, 0},
        {TitlesList, TitlesTitle, "OPUS TITLE", "OPUS TITLE", AddTitleButton, 0, 1},
        {OrchestrasList, OrchestrasTitle, "ORCHESTRAS", "ORCHESTRAS", AddOrchestraButton, 0, 2},
        {ConductorsList, ConductorsTitle, "CONDUCTORS", "CONDUCTORS", AddConductorButton, 0, 3},
        {SoloistsAKList, SoloistsAKTitle, "SOLOISTS   A - K", "SOLOISTS  A - K", AddSoloistAKButton, 1, 0},
        {SoloistsLZList, SoloistsLZTitle, "SOLOISTS   L - Z", "SOLOISTS  L - Z", AddSoloistLZButton, 1, 1},
        {VocalList, VocalTitle, "VOCAL-CHOIR", "VOCAL-CHOIR", AddVocalButton, 1, 2},
        {LabelsList, LabelsTitle, "LABELS", "LABELS", AddLabelButton, 1, 3},
    };
    for (const auto& l : lists) {
        // Rows are 780 apart, so the titles sit at 5280, 6060, 6840 and 7620, with the list 240
        // below each. In the left column the list spans 360 to 4575 and its Add button 4635 to
        // 5130, clear of the right column at 5760.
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
    Control& instrumentsTitle = addControl(label(InstrumentsTitle, "INSTRUMENTS", {5760, 8400, 4215, 240}, listFont()));
    instrumentsTitle.visible = false;
    Control instruments;
    instruments.name = InstrumentsList;
    instruments.kind = ControlKind::ComboBox;
    instruments.text = "INSTRUMENTS";
    instruments.rect = {5760, 8640, 4215, 315};
    instruments.font = listFont();
    instruments.accessibleName = "INSTRUMENTS";
    instruments.visible = false;
    addControl(std::move(instruments));
}

// The cover panel, beyond the right edge of the narrow window.
void FrmIstoriki::addCoverPanel()
{
    // The panel is hidden by position alone: it starts at 11280, beyond both LoadWidth (11250) and
    // NarrowWidth (11200), and closing it only narrows the window. Anything placed further left
    // would show with the panel closed. The caption starts empty and is filled once a cover is
    // loaded.
    Control& coverCaption = addControl(label(CoverCaption, "", {11280, 150, 2700, 255}));
    coverCaption.tooltip = "Click to copy to Clipboard";
    Control& back = addControl(label(BackCoverLabel, "BACK", {14040, 150, 720, 255}));
    back.tooltip = "Click to view Back Cover";
    // 3615 by 5415 is the same size as PanelPictureWidth and PanelPictureHeight in the cover code
    // (241 * 15 and 361 * 15), which restores it before each load; change them together. The right
    // edge, 14895, must stay below WideWidth (15000).
    Control& cover = addControl(picture(CoverPicture, ControlKind::Image, "Click to enlarge the image", {11280, 480, 3615, 5415}));
    cover.border = true;
}

// Runs in the constructor before the menu handlers are bound, since those too are bound by item
// name.
void FrmIstoriki::buildMenus()
{
    using M = MenuLine;
    // The list is flat: items belong to the last M::menu before them. The menu key's caption is
    // split into two literals because the e after \xCC is a hex digit and would otherwise be read
    // as part of the escape. Keys written inside a caption, such as Alt+X, are only text; keyDown
    // handles that one, while the exit item itself also unloads the enlarged cover windows.
    addMenus({
        M::menu(FileMenu, "&File"),
        M::item(CoverImageItem, "Cover Image", "Ctrl+G"),
        M::item(BackUpItem, "&BackUp", "Ctrl+B"),
        M::item(MediaCountingItem, "&Media Counting", "Ctrl+M"),
        M::separator(),
        M::item(MenuKeyItem, "\xCC" "enu      F10"),
        M::separator(),
        M::item(ExitItem, "E&xit         Alt+X"),

        M::menu(ViewMenu, "Vie&w"),
        M::item(NextItem, "Nex&t Opus No", "F2"),
        M::item(PreviousItem, "P&revious Opus No", "F1"),
        M::separator(),
        M::item(MultiModeItem, "&Multi Mode      Alt+M"),

        M::menu(EditMenu, "&Edit"),
        M::item(NewItem, "&New Opus No", "F12"),
        M::item(SaveItem, "&Save Opus No", "F3"),
        M::item(PasteItem, "&Paste Opus No", "Shift+F12"),
        M::separator(),
        M::item(DeleteItem, "Delete Opus No", "Shift+Del"),

    });
    // Four groups, each a heading followed by its items, are passed by position, so their order
    // and the number of items matter. The two ID+ headings have no & and therefore no Alt letter.
    addMenus(searchMenuLines(
        {{FindMenu, "Fin&d"},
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
         {LookupMenu, "ID+Lookup"},
         {{{LookupComposerItem, "Composer and Identity"},
           {LookupTitleItem, "Title and Identity"},
           {LookupOrchestraItem, "Orchestra/Conductor and Identity"},
           {LookupSoloistsItem, "Soloists and identity"},
           {LookupCoverItem, "Cover and Identity"}}},
         {IdSearchMenu, "ID+Search"},
         {{{IdSearchComposerTitleItem, "Composer and Title and Identity"},
           {IdSearchComposerOrchestraItem, "Composer and &Orchestra and Identity"},
           {IdSearchComposerSoloistItem, "Composer and Soloist and Identity"},
           {IdSearchComposerCoverItem, "Composer and Cover and identity"}}}},
        {M::item(OpusNumberItem, "Op&us No", "F4"), M::separator()}));
    // The order of the two sort items does not follow the values of sortedBy(), where loadSteps
    // takes 1 as identity and 2 as composer. The shortcuts given as a third argument differ across
    // all the menus built here; a new one must not repeat them.
    addMenus({
        M::menu(SortMenu, "So&rt"),
        M::item(SortByComposerItem, "Sort by &Composer"),
        M::item(SortByIdentityItem, "Sort by &Identity"),

        M::menu(PrintRangeMenu, "PrintRan&ge"),
        M::item(PrintCollectionItem, "P&rint Collection (6/A4)", "Ctrl+R"),
        M::item(PrintForFilingItem, "Print for &Filing (3/A4)", "Ctrl+F"),

        M::menu(DedicationMenu, "K. Andreou"),
        M::item(DedicationItem, "K. Andreou"),

        M::menu(HelpMenu, "&Help"),
        M::item(ShortcutKeysItem, "Shortcut Keys", "Shift+F1"),
        M::item(HelpItem, "Help", "Ctrl+F1"),
        M::separator(),
        M::item(AboutItem, "About ..."),
    });
}

} // namespace melodrion
