#pragma once

#include "counting_caption.h"
#include "file_checks.h"
#include "platform/desktop_values.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace melodrion {

class Application;

// Positions and sizes are in twips (1/1440 inch; 15 twips to a pixel at 96 dpi).
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

struct FontSpec {
    std::string family = "MS Sans Serif"; // the front end picks a Greek-capable host font
    double points = 8.25;
    bool bold = false;
    bool serif = false;
};

enum class ControlKind { Button, Label, TextBox, ComboBox, Image, PictureBox };

// The state of one control as the window holds it. All texts are Windows-1253.
struct Control {
    std::string name;
    ControlKind kind = ControlKind::Label;
    std::string text;    // text box, or a list's edit field
    std::string caption; // button or label; "&" marks the access letter
    std::string tooltip;
    // What a screen reader calls the control where its caption, the labels beside it and its
    // tooltip say nothing (a picture box, an empty frame); empty: those name it.
    std::string accessibleName;
    // Drawn only (a rule): nothing a screen reader reads, no stop of the focus.
    bool decorative = false;
    bool visible = true;
    bool enabled = true;
    int maxLength = 0; // 0: no limit
    bool multiLine = false;
    bool readOnly = false; // a text box the user reads but cannot type into
    bool transparent = false;
    bool rightAligned = false;
    bool centered = false; // a label's lines centred
    Rect rect;
    std::optional<Rgb> backColor;
    std::optional<Rgb> foreColor;
    FontSpec font;
    std::vector<std::string> items; // lists, in the order shown
    std::string picture;            // image/picture box: host path of the loaded picture, or empty
    int pictureWidth = 0, pictureHeight = 0; // pixel size of the loaded picture
    std::optional<FileStamp> pictureStamp;   // its file when it was loaded, to tell a file changed since
    bool border = false;
    bool stretch = false;
    // A stretched box may show a picture larger than its own pixels (drawn blurred then); without
    // it a small picture stays at its size, centred in the box.
    bool growsPicture = true;
};

struct MenuItem {
    std::string name;    // mnuEnd; separators have an empty name
    std::string caption; // "&File", "E&xit         Alt+X"
    std::string shortcut; // key chord as keys.h writes it ("Ctrl+G", "Shift+Del", "F2"), or empty
    std::string parent;   // name of the top-level menu, empty for a top-level menu
    bool enabled = true;
    bool visible = true;
    bool separator = false;
    bool checked = false; // shown with a check mark
};

// One line of a window's menu bar as the window declares it, in the order shown: a menu, an item
// of the menu declared last, or a separator there. Every window declares its menus as one list.
struct MenuLine {
    enum class Kind { Menu, Item, Separator };
    Kind kind = Kind::Item;
    const char* name = "";
    const char* caption = "";
    const char* shortcut = ""; // as keys.h writes a chord ("Ctrl+G"), or empty

    static MenuLine menu(const char* name, const char* caption) { return {Kind::Menu, name, caption, ""}; }
    static MenuLine item(const char* name, const char* caption, const char* shortcut = "")
    {
        return {Kind::Item, name, caption, shortcut};
    }
    static MenuLine separator() { return {Kind::Separator, "", "-", ""}; }
};

struct Timer {
    std::string name;
    int intervalMs = 0;
    bool enabled = false;
};

struct KeyChord;

// Where a window opens the first time it is shown: centred on the screen, at a place of its
// own (twips from the screen's top left corner), or where the desktop puts new windows.
// A window that belongs to another (the shortcut keys over the window they were asked from)
// stands centred over the window of ours shown last.
enum class StartPosition { CentreScreen, Manual, PlatformDefault, CentreOwner };

// A window: its controls' state, its own variables (in subclasses) and its handlers.
// The front ends bind widgets to this state both ways and hold no logic of their own.
class Form {
public:
    Form(Application& app, std::string name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return m_name; }
    Application& app() const { return m_app; }
    bool isLoaded() const { return m_loaded; }

    // --- window state ---
    const std::string& caption() const { return m_caption; }
    // The bytes of the caption that its last change wrote, [first, second): the rest, and its
    // length, are as they were before it. A counting caption changes a digit or two at a time.
    std::pair<std::size_t, std::size_t> captionChange() const { return {m_captionChangedFrom, m_captionChangedTo}; }
    // Grows with every change of the caption, told or not.
    std::uint64_t captionVersion() const { return m_captionVersion; }
    void setCaption(const std::string& caption);
    // Sets the caption a counting caption makes (head, counter, "  of ", count): a scan calls it for
    // every entry, and only the counter's digits change in place.
    void setCaption(CountingCaption& counting, const std::string& head, std::int32_t counter, std::int32_t count);
    int width() const { return m_width; }
    int height() const { return m_height; }
    void setWidth(int twips);
    void setHeight(int twips);
    void setSize(int widthTwips, int heightTwips);
    Rgb backColor() const { return m_backColor; }
    bool fixedBorder() const { return m_fixedBorder; }
    bool maxButton() const { return m_maxButton; }
    bool minButton() const { return m_minButton; }
    StartPosition startPosition() const { return m_startPosition; }
    int startLeft() const { return m_startLeft; }
    int startTop() const { return m_startTop; }
    bool controlBox() const { return m_controlBox; }
    bool showInTaskbar() const { return m_showInTaskbar; }
    const std::string& backgroundPicture() const { return m_backgroundPicture; }

    // --- controls ---
    Control& control(const std::string& name);
    const Control& control(const std::string& name) const;
    bool hasControl(const std::string& name) const;
    const std::vector<std::unique_ptr<Control>>& controls() const { return m_controls; }

    void setText(const std::string& control, const std::string& text);
    const std::string& text(const std::string& control) const;
    void setControlCaption(const std::string& control, const std::string& caption);
    void setVisible(const std::string& control, bool visible);
    void setEnabled(const std::string& control, bool enabled);
    void setControlSize(const std::string& control, int widthTwips, int heightTwips);
    void setBorder(const std::string& control, bool border);
    // What a screen reader calls the control from now on (see Control::accessibleName).
    void setAccessibleName(const std::string& control, const std::string& name);
    // Loads a picture file (host path) into an image or picture box. Fails with FileNotFound,
    // or General for a file that is not a readable picture (or, when `whole`, one whose picture
    // data is cut short); the box is then unchanged.
    void loadPicture(const std::string& control, const std::string& hostPath, bool whole = false);
    // Whether the box shows the file at hostPath, unchanged since it was loaded.
    bool showsUnchanged(const std::string& control, const std::string& hostPath);
    void clearPicture(const std::string& control);
    void setItems(const std::string& control, std::vector<std::string> items);
    void addItem(const std::string& control, const std::string& item); // kept in sorted order
    void clearSelection(const std::string& control);                  // also empties the edit field
    void setFocus(const std::string& control);

    // --- menus, status bar, timers ---
    std::vector<MenuItem>& menus() { return m_menus; }
    const std::vector<MenuItem>& menus() const { return m_menus; }
    MenuItem& menu(const std::string& name);
    bool hasMenu(const std::string& name) const;
    void setMenuEnabled(const std::string& name, bool enabled);
    const std::vector<std::string>& statusPanels() const { return m_statusPanels; }
    const std::string& statusTooltip() const { return m_statusTooltip; }
    void setStatus(int panel, const std::string& text); // panels counted from 1
    // Changes a status panel's text where it stands: `change(text)` writes over it, then it is told
    // as setStatus tells it. For a walk that tells a count at every entry, keeping the text's room
    // and the words that stay.
    template <class Change>
    void changeStatus(int panel, Change&& change)
    {
        if (panel < 1 || panel > static_cast<int>(m_statusPanels.size()))
            return;
        change(m_statusPanels[static_cast<std::size_t>(panel - 1)]);
        statusChanged(panel);
    }
    std::vector<Timer>& timers() { return m_timers; }
    void setTimerEnabled(const std::string& name, bool enabled);

    // --- events, as the front ends deliver them ---
    // The user typed into a text box or a list's edit field: the text is cut to the box's
    // maximum length and stored; the front end already shows it.
    void userEdit(const std::string& control, const std::string& text);
    void click(const std::string& controlOrMenu);
    void select(const std::string& list, const std::string& item);
    void timer(const std::string& name);
    // One key press: the key-preview handler first, then the menu shortcuts, then the access
    // letters of the buttons. Returns whether the program took the key.
    bool key(const KeyChord& chord);
    // The close box was pressed.
    void close();

    bool hasClickHandler(const std::string& name) const { return m_clickHandlers.count(name) != 0; }

    // Lifecycle hooks for the application.
    virtual void onLoad() {}
    virtual void onUnload() {}
    void markLoaded(bool loaded) { m_loaded = loaded; }
    // A window's controls start every load as the window definition lays them out, while the
    // window's own variables keep their values: the design is kept once the window is built.
    void keepDesign();
    void restoreDesign();

    // Handler registration: the window's own code and the subsystems that add commands to it.
    void onClick(const std::string& name, std::function<void()> handler);
    void onSelect(const std::string& name, std::function<void()> handler);
    void onTimer(const std::string& name, std::function<void()> handler);

protected:
    Control& addControl(Control c);
    void addMenu(MenuItem m);
    // The whole menu bar, every item enabled and shown.
    void addMenus(std::initializer_list<MenuLine> lines) { addMenus(std::vector<MenuLine>(lines)); }
    void addMenus(const std::vector<MenuLine>& lines);
    void addTimer(Timer t);

    // The key-preview handler: sees each key before the controls. Returns true when it took the key.
    virtual bool keyDown(const KeyChord&) { return false; }

    void setBackColor(Rgb c) { m_backColor = c; }
    void setBorderStyle(bool fixed, bool maxButton, bool controlBox = true, bool showInTaskbar = true)
    {
        m_fixedBorder = fixed;
        m_maxButton = maxButton;
        m_controlBox = controlBox;
        m_showInTaskbar = showInTaskbar;
    }
    void setMinButton(bool shown) { m_minButton = shown; }
    void setStartPosition(StartPosition where, int leftTwips = 0, int topTwips = 0)
    {
        m_startPosition = where;
        m_startLeft = leftTwips;
        m_startTop = topTwips;
    }
    void setBackgroundPicture(std::string hostPath) { m_backgroundPicture = std::move(hostPath); }
    void setStatusPanels(std::vector<std::string> panels, std::string tooltip = {})
    {
        m_statusPanels = std::move(panels);
        m_statusTooltip = std::move(tooltip);
    }

private:
    void statusChanged(int panel); // tells the platform, once the form is loaded
    Control* findControl(const std::string& name);
    const Control* findControl(const std::string& name) const;
    void controlChanged(const Control& c);

    Application& m_app;
    std::string m_name;
    bool m_loaded = false;
    std::string m_caption;
    std::uint64_t m_captionVersion = 0; // grows with every change of the caption
    std::size_t m_captionChangedFrom = 0, m_captionChangedTo = 0;
    int m_width = 0, m_height = 0;
    Rgb m_backColor{255, 255, 255};
    bool m_fixedBorder = true, m_maxButton = false, m_controlBox = true, m_showInTaskbar = true;
    bool m_minButton = true;
    StartPosition m_startPosition = StartPosition::CentreScreen;
    int m_startLeft = 0, m_startTop = 0;
    std::string m_backgroundPicture;
    std::vector<std::unique_ptr<Control>> m_controls;
    std::map<std::string, Control*> m_byName;
    std::vector<MenuItem> m_menus;
    std::vector<std::string> m_statusPanels;
    std::string m_statusTooltip;
    std::vector<Timer> m_timers;
    struct Design {
        std::vector<Control> controls;
        std::vector<MenuItem> menus;
        std::vector<std::string> statusPanels;
        std::string caption;
        int width = 0, height = 0;
    };
    std::optional<Design> m_design;
    std::map<std::string, std::function<void()>> m_clickHandlers;
    std::map<std::string, std::function<void()>> m_selectHandlers;
    std::map<std::string, std::function<void()>> m_timerHandlers;
};

// Sorts list items as a person expects (see codepage::sortKey).
void sortItems(std::vector<std::string>& items);

} // namespace melodrion
