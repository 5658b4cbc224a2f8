/*
 * Builds two windows that show fixed text: a two-column list of keyboard shortcuts and a page with
 * a biography. Each constructor sets up its form and hands over one Control after another with
 * addControl; neither class has an onLoad of its own, so the text is set once, at construction.
 * The shortcut lines come from two tables that the constructor turns into numbered labels. Both
 * windows close on a plain Esc in keyDown, and the shortcut window also has an OK button that
 * unloads it.
 */
#include "frm_help.h"

#include "aux_windows.h"
#include "aux_windows/album_conv_names.h"
#include "aux_windows/frm_help_names.h"
#include "framework/application.h"
#include "framework/keys.h"

#include <string>

namespace melodrion {
namespace {

// The system's tooltip colour, behind both columns.
constexpr Rgb TooltipBack{255, 255, 225};
const FontSpec ColumnFont{"System", 9.75, true, false};

// `y` is the top of the line's label on the form itself, not an offset inside the coloured frame;
// the left edge, width and height come from the constructor's loops.
struct KeyLine {
    int y;
    const char* text;
};

// The order of the rows decides the control names: these sixteen become Label3 to Label18. A row
// added or removed here renumbers the whole right column too. Rows 240 apart touch without
// overlapping, as each label is 240 high.
constexpr KeyLine LeftColumn[] = {
    {840, "F1 ............... Previous Opus Number"},
    {1080, "F2 ............... Next Opus Number"},
    {1320, "F3 ............... Save Opus Number"},
    {1560, "F4 ............... Find Any Opus Number"},
    {1800, "F5 ............... Find Medium Identity"},
    {2040, "F6 ............... Find Composser"},
    {2280, "F7 ............... Find Opus Title"},
    {2520, "F8 ............... Find Orchestra/Conductor"},
    {2760, "F9 ............... Find Soloist"},
    {3000, "F10 ............. Invoke Menu Bar"},
    {3240, "F11 ............. Cover Information"},
    {3480, "F12 ............. New Opus Number"},
    {3720, "Shift+F12..... Paste to this Opus Number"},
    {3960, "Shift+Del..... Delete Opus Number"},
    {4440, "See full list in Melodrion Help File"},
    {4800, "Ctrl+F1......... Help File"},
};

// Numbered on from the left column, so these fifteen rows become Label19 to Label33.
constexpr KeyLine RightColumn[] = {
    {840, "Ctrl+B ........ Back Up Opus Files"},
    {1080, "Ctrl+C ........ Export by Composer (Multi Mode)"},
    {1320, "Ctrl+I ......... Export by Identity (Multi Mode)"},
    {1560, "Ctrlt+O........ By Opus No (Multi Mode)"},
    {1800, "Ctrl+P ........ Print Shown (Multi Mode)"},
    {2040, "Ctrl+R ........ Print Collection (6/A4)"},
    {2280, "Ctrl+S ........ Save Shown (Multi Mode)"},
    {2520, "Ctrl+F6 ....... Search for Composer+Title"},
    {2760, "Ctrl+F7 ....... Search for Title+Orchestra"},
    {3000, "Ctrl+F8 ....... Search for Orchestra+Soloist"},
    {3240, "Ctrl+F9 ....... Search for Orchestra+Title"},
    {3480, "Ctrl+F11...... Search for Composer+Orchestra"},
    {3720, "Ctrl+F12...... Search for Composer+Soloist"},
    {3960, "Shift+F6....... Find Any Name"},
    {4560, "Ctrl+F1...Help"},
};

Control columnLabel(std::string name, Rect r, std::string caption)
{
    Control c;
    c.name = std::move(name);
    c.kind = ControlKind::Label;
    c.rect = r;
    c.caption = std::move(caption);
    c.font = ColumnFont;
    c.backColor = TooltipBack;
    return c;
}

// Adjacent literals join into one string, so a piece that runs on must end in its own blank; only
// the \r\n pairs break lines.
constexpr const char* Biography =
    "K. Andreou (1928 - 2004) was a music lover from Piraeus. He never played in an orchestra and "
    "never wrote a note of music, yet he spent a lifetime listening.\r\n"
    "\r\n"
    "He bought his first records, a set of 78s of Beethoven's Fifth Symphony, with the wages of his "
    "first summer's work at the harbour. Over the years the shelves of his small flat filled with LPs, "
    "then tapes and CDs: symphonies and string quartets, operas, and the songs of his own country. He "
    "wrote each one into a school exercise book, with its performers and the day it came home.\r\n"
    "\r\n"
    "Friends remember his Sunday afternoons, when the door stood open and anyone could come in to hear "
    "a new recording, and his patience in explaining why one conductor takes a slow movement slower "
    "than another. He kept his notes by hand to the end, and it was his exercise books that first gave "
    "the idea of this program.\r\n"
    "\r\n"
    "Melodrion is dedicated to his memory, and to everyone who keeps a collection not for what it is "
    "worth but for the music in it.";

} // namespace

FrmHelp::FrmHelp(Application& app) : Form(app, help_window::Window)
{
    setBackColor({240, 240, 240});
    setBorderStyle(true, false);
    setMinButton(false);
    setStartPosition(StartPosition::CentreOwner);
    setSize(9810, 5655);
    setCaption("Melodrion 5.0x64 -  Major Shortcut Keys");

    // The frames are labels without a caption that serve as the columns' background; having no
    // text, they need an accessible name of their own.
    Control left = columnLabel(help_window::LeftFrame, {240, 240, 4455, 5175}, "");
    Control right = columnLabel(help_window::RightFrame, {4920, 240, 4575, 5175}, "");
    left.accessibleName = "Major shortcut keys, first column";
    right.accessibleName = "Major shortcut keys, second column";
    addControl(std::move(left));
    addControl(std::move(right));
    // The two values repeat the frames' left edges. The test against 240 picks the name, so
    // changing the 240 in the list alone would name both headings RightHeading.
    for (int x : {240, 4920}) {
        Control heading = columnLabel(x == 240 ? help_window::LeftHeading : help_window::RightHeading, {x, 480, 4335, 375}, "MAJOR SHORTCUT KEYS");
        heading.centered = true;
        addControl(std::move(heading));
    }
    // Label1 and Label2 are the headings, so the lines start at 3; the one counter runs through
    // both loops to keep the names unique.
    int n = 3;
    for (const KeyLine& l : LeftColumn)
        addControl(columnLabel("Label" + std::to_string(n++), {480, l.y, 4695 - 480, 240}, l.text));
    // The width is written as right edge minus left edge: 9495 is the right frame's edge (4920 +
    // 4575), as 4695 is the left one's (240 + 4455).
    for (const KeyLine& l : RightColumn)
        addControl(columnLabel("Label" + std::to_string(n++), {5040, l.y, 9495 - 5040, 240}, l.text));

    Control ok;
    ok.name = help_window::OkButton;
    ok.kind = ControlKind::Button;
    ok.caption = "OK";
    ok.rect = {6480, 4560, 1575, 375};
    addControl(std::move(ok));
    // `this->` is needed because the constructor's parameter `app` hides the member function of
    // that name.
    onClick(help_window::OkButton, [this] { this->app().unload(*this); });
}

AlbumConv::AlbumConv(Application& app) : Form(app, dedication_window::Window)
{
    setBackColor({240, 240, 240});
    setBorderStyle(true, false);
    setSize(9510, 7155);
    // The std::string comes first because two character pointers cannot be added. The heading, the
    // accessible name and the biography spell the name out themselves, so changing DedicateeName
    // alters only the title here.
    setCaption(std::string("Melodrion 5.0x64:  In memory of ") + DedicateeName);

    Control heading;
    heading.name = dedication_window::HeadingLabel;
    heading.kind = ControlKind::Label;
    heading.caption = "K. ANDREOU";
    heading.rect = {120, 240, 7815, 375};
    heading.font = {"MS Sans Serif", 8.25, true, false};
    heading.transparent = true;
    addControl(std::move(heading));

    Control text;
    text.name = dedication_window::TextBox;
    text.accessibleName = "In memory of K. Andreou";
    text.kind = ControlKind::TextBox;
    text.multiLine = true;
    text.readOnly = true;
    text.rect = {120, 600, 9255, 6135};
    text.text = Biography;
    addControl(std::move(text));
}

namespace {

// Esc with Ctrl, Shift or Alt held does not count, so those chords stay unhandled by both windows.
bool isPlainEsc(const KeyChord& chord) { return chord.key == "Esc" && !chord.ctrl && !chord.shift && !chord.alt; }

} // namespace

// Esc closes the window as its close box does: a window that only shows something to read.
bool FrmHelp::keyDown(const KeyChord& chord)
{
    if (!isPlainEsc(chord))
        return false;
    close();
    return true;
}

bool AlbumConv::keyDown(const KeyChord& chord)
{
    if (!isPlainEsc(chord))
        return false;
    close();
    return true;
}

} // namespace melodrion
