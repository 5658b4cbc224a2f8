#pragma once

#include "framework/form.h"

#include <QMainWindow>

#include <map>
#include <set>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTimer;

namespace melodrion {

class QtPlatform;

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
    void setLockStates(bool capsLock, bool numLock);

    // The widget of a control, or null.
    QWidget* widget(const std::string& control) const;

    // The client area, without the title bar and frame, menu bar and status bar, as the
    // window's outer twips give it.
    QSize clientArea() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void buildStatusBar();
    QWidget* makeWidget(const Control& c);
    void apply(const Control& c, QWidget* w);
    void applyItems(const Control& c, QComboBox* combo);
    void applyPicture(const Control& c, QLabel* label);
    void updateDatePanel();
    void placeFirstTime();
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
    bool m_captionDirty = true;
    bool m_shownOnce = false;
    bool m_unloaded = false;
    int m_updating = 0; // the binding is changing a widget: its change signals are not the user's
    bool m_capsLock = false, m_numLock = false;
};

} // namespace melodrion
