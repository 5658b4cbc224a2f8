#pragma once

#include "framework/form.h"

#include <QEvent>
#include <QMainWindow>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace melodrion {

class QtPlatform;

// Sent to a window's drawing area when the window's zoom changed.
constexpr QEvent::Type ZoomChangedEvent = static_cast<QEvent::Type>(QEvent::User + 18);

// The top-level window of one loaded window object. Built from the object's state; every
// user action goes back to the object; every notification updates the widgets. Controls are
// placed at their twips positions in a client area below the menu bar.
class FormWindow : public QMainWindow {
public:
    FormWindow(QtPlatform& platform, Form& form);
    ~FormWindow() override;

    Form& form() const { return m_form; }
    bool alive() const { return !m_unloaded && m_form.isLoaded(); }

    void controlChanged(const Control& c);
    void menuChanged(const MenuItem& m);
    void sizeChanged();
    void focusChanged(const Control& c);
    void timersChanged();
    // Caption and status changes wait for applyPending (they come in floods from long loops).
    void captionChanged() { m_captionDirty = true; }
    void statusChanged(int panel) { m_dirtyPanels.insert(panel); }
    // Puts the latest caption and status texts on screen; true when anything changed.
    bool applyPending();

    void showForm();
    // The window object was unloaded: the window hides now and goes away later.
    void unload();

    // Keys the program did not take: access letters of the menu bar and F10 reach the menu bar.
    bool menuBarKey(int key, Qt::KeyboardModifiers modifiers);
    // The zoom keys of the View menu (Ctrl++ or Ctrl+=, Ctrl+-, Ctrl+0), which no command of the
    // windows uses: +1 zoom in, -1 out, 0 back to the designed size; nullopt for any other key.
    std::optional<int> zoomKey(int key, Qt::KeyboardModifiers modifiers) const;
    void setLockStates(bool capsLock, bool numLock);

    // The widget of a control, or null.
    QWidget* widget(const std::string& control) const;

    // The client area, without the title bar and frame, menu bar and status bar, as the
    // window's outer twips give it at the window's zoom.
    QSize clientArea() const;

    // The zoom the window is drawn at: the user's zoom for the record and multi windows (1 for the
    // others), less where the window would not fit the screen's available area at it.
    double zoom() const { return m_zoom; }
    // The record and multi windows: the windows with a menu bar, which the View menu zooms.
    bool zoomable() const { return !m_form.menus().empty(); }
    // The windows drawn at the zoom: those two and every window of text (the about box, the
    // shortcut keys, the dedication); the windows that show a picture at its size do not.
    bool followsZoom() const;
    // The user changed the zoom: the window is laid out anew at it.
    void zoomChanged() { sizeChanged(); }
    // Twips to pixels at the window's zoom.
    int px(int twips) const;
    // What a sizable window must show whole (the multi window's page): its size in pixels at a
    // zoom. The window opens large enough for it, and where the screen's available area cannot
    // hold it at the user's zoom, the window is drawn at the largest zoom at which it can (never
    // with its texts smaller on the screen than at the designed size).
    void setContentMeasure(std::function<QSize(double zoom)> measure) { m_contentAt = std::move(measure); }
    // The content changed: the window grows, or zooms out, where it no longer holds it.
    void contentChanged();
    // The picture a picture box shows, as its host path; empty for none.
    QString shownPicture(const std::string& control) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void buildStatusBar();
    QWidget* makeWidget(const Control& c);
    // Shows the control's state on its widget: what every kind has, then what its kind has.
    void apply(const Control& c, QWidget* w);
    void applyButton(const Control& c, QPushButton* b);
    void applyLabel(const Control& c, QLabel* l);
    void applyTextBox(const Control& c, QWidget* w);
    void applyComboBox(const Control& c, QComboBox* combo);
    void applyPictureBox(const Control& c, QLabel* l);
    void applyItems(const Control& c, QComboBox* combo);
    void applyPicture(const Control& c, QLabel* label);
    void keepFocusInSight(QWidget* w, const QSize& client);
    void keepFocusInSight();
    void updateDatePanel();
    void placeFirstTime();
    // Moves the window up and left as far as needed for its frame to lie inside the screen's
    // available area (as far as it can).
    void keepOnScreen();
    QRect availableArea() const;
    // What the desktop's frame adds to the window's size: known once shown, guessed before.
    QSize frameExtra() const;
    // The window's size at a zoom: the client area and the menu and status bars.
    // With `content`, what the window needs at least to hold its content whole.
    QSize outerSizeAt(double zoom, QSize* content = nullptr);
    // The smallest zoom the window zooms out to for its content.
    double leastFitZoom() const;
    void applyZoom(double zoom);
    void addZoomItems();
    void coreCall(const std::function<void()>& call);

    QtPlatform& m_platform;
    Form& m_form;
    QWidget* m_client = nullptr;
    std::map<std::string, QWidget*> m_widgets;
    std::map<std::string, std::vector<std::string>> m_shownItems;
    std::map<std::string, std::string> m_shownPictures;
    std::map<std::string, QAction*> m_actions; // menu items by name
    std::map<std::string, QMenu*> m_menus;     // menus that hold items, by name
    std::map<std::string, QTimer*> m_timers;
    std::vector<QLabel*> m_panels;
    QTimer* m_dateTimer = nullptr;
    QWidget* m_pendingFocus = nullptr;
    std::set<int> m_dirtyPanels;
    double m_zoom = 1.0;
    std::function<QSize(double)> m_contentAt;
    bool m_captionDirty = true;
    bool m_shownOnce = false;
    bool m_unloaded = false;
    int m_updating = 0; // the binding is changing a widget: its change signals are not the user's
    bool m_capsLock = false, m_numLock = false;
};

} // namespace melodrion
