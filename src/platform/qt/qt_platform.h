#pragma once

#include "desktop_settings.h"
#include "framework/form.h"
#include "framework/paths.h"
#include "platform/platform.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QMainWindow;
class QWidget;

namespace melodrion {

class FormWindow;
class JobWindow;
class HelpViewer;
class QtPrinter;

// The desktop side of the platform interface: one top-level Qt window per loaded window object,
// built from its state and kept in step with it both ways. The binding holds no program logic;
// every event goes to the window object, which runs the same handler as the scripted driver.
//
// Needs a QApplication. Program paths (the printouts folder, the registry file) map through
// `paths`.
class QtPlatform : public QObject, public Platform {
public:
    explicit QtPlatform(PathMap paths);
    ~QtPlatform() override;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    // Runs a call into the program (an event for a window object). While one runs, window
    // timers and close requests wait for it to return, and caption and status updates are
    // shown at most every RefreshMs with the window repainted (user input waits too).
    void run(const std::function<void()>& call);
    // Runs the call at once when no call into the program is running, otherwise after it.
    void later(std::function<void()> call);
    bool running() const { return m_busy > 0; }

    // The window of a loaded form, or null.
    QMainWindow* window(const std::string& formName) const;

    // How often a running handler's caption and status changes reach the screen: about 30 times
    // a second, as often as an eye follows a counter; the last change always shows.
    static constexpr int RefreshMs = 33;

    // --- Platform ---
    bool frameDue() const override { return !m_sinceRefresh.isValid() || m_sinceRefresh.elapsed() >= RefreshMs; }
    void formLoaded(Form&) override;
    void formShown(Form&) override;
    void formUnloaded(Form&) override;
    void captionChanged(Form&) override;
    void sizeChanged(Form&) override;
    void controlChanged(Form&, const Control&) override;
    void menuChanged(Form&, const MenuItem&) override;
    void statusChanged(Form&, int panel) override;
    void focusChanged(Form&, const Control&) override;
    void timersChanged(Form&) override;
    void programEnded() override;
    void runLongWork(const std::string& title, const std::function<void(WorkProgress&)>& work) override; // long_work.cpp

    MsgResult showMessage(const std::string& prompt, MsgButtons buttons, MsgIcon icon, const std::string& title,
                          bool secondDefault) override;
    std::string askText(const std::string& prompt, const std::string& title) override;
    std::string fileDialog(DialogKind kind, const std::string& title, const std::string& filter, unsigned flags,
                           const std::string& initial) override;
    void beep() override;
    std::optional<PictureSize> pictureSize(const std::string& hostPath) override;
    void copyPictureToClipboard(const std::string& hostPath, PictureSize size) override;
    Printer& printer() override;
    DrawingArea& drawingArea(Form& form) override; // qt_drawing_area.cpp
    void startCommand(const std::string& commandLine) override;
    void startJob(const std::string& commandLine) override; // job_window.cpp shows it
    JobEnd waitForJob() override;
    void openHelp(const std::string& hostPath) override;
    std::optional<std::string> readRegistry(const std::string& key, const std::string& value) override;
    DateTime now() override;
    char dateSeparator() const override;
    char timeSeparator() const override;

    // Opens a folder in the desktop's file manager; a test may put its own opener in.
    void setFolderOpener(std::function<void(const QString& folder)> open) { m_openFolder = std::move(open); }

    // --- for the windows ---
    // A caption or status change is waiting in a window.
    void refreshSoon();
    // The parent for a modal box: the active window of the program, if any.
    QWidget* dialogParent() const;
    // The window a box belongs to: the window of ours shown last, other than the box itself.
    QWidget* ownerOf(const QWidget* box) const;

    // The zoom of the record and multi windows (1 is their designed size), kept between runs.
    double zoom() const { return m_settings.zoomPercent() / 100.0; }
    // +1 one step larger, -1 one step smaller, 0 the designed size; every window follows.
    void stepZoom(int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FormWindow* windowOf(const Form& form) const;
    FormWindow* formWindowFor(QObject* object) const;
    void refreshNow();
    void flushDeferred();
    void trackLockKeys(const QEvent* event);

    PathMap m_paths;
    DesktopSettings m_settings;
    std::function<void(const QString&)> m_openFolder;
    std::map<const Form*, FormWindow*> m_windows;
    std::vector<FormWindow*> m_shownOrder;
    std::unique_ptr<QtPrinter> m_printer;
    std::map<const Form*, std::unique_ptr<DrawingArea>> m_drawingAreas;
    std::unique_ptr<HelpViewer> m_helpViewer;
    QPointer<JobWindow> m_job;
    bool m_jobEnded = true;
    JobEnd m_jobEnd;

    int m_busy = 0;
    std::deque<std::function<void()>> m_deferred;
    bool m_flushScheduled = false;

    // The last window looked up: a long loop changes one window's caption on every step.
    mutable const Form* m_lastForm = nullptr;
    mutable FormWindow* m_lastWindow = nullptr;

    QElapsedTimer m_sinceRefresh;
    unsigned m_changesSinceClock = 0;
    QTimer m_refreshTimer;
    bool m_refreshing = false;

    const QEvent* m_routedKey = nullptr;
    bool m_capsLock = false, m_numLock = false;
};

} // namespace melodrion
