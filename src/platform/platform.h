#pragma once

#include "desktop_values.h"
#include "printer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace melodrion {

// The window objects the notifications are about; the platform reads their state.
class Form;
struct Control;
struct MenuItem;

struct PictureSize {
    int width = 0, height = 0; // pixels
};

struct DateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

enum class DialogKind { Open, Save };

// How a job ended: its exit status (0 is success) and the last lines it wrote.
struct JobEnd {
    int status = 0;
    std::string output;
};

// One field of a row of a drawing, as a screen reader reads it: its name and its text
// (Windows-1253; a text of several lines reads as one).
struct RowField {
    std::string name, text;
};

// A window's drawing area: lines in character columns that stay drawn until the area is cleared.
class DrawingArea : public TextSurface {
public:
    // Empties the area; the next line goes to the top left again.
    virtual void clear() = 0;
    // Whether the area keeps rows for a screen reader (describeRow); a drawing that lists many
    // rows makes their fields only when it does.
    virtual bool keepsRows() const { return false; }
    // The lines drawn since the last row (or the clearing) are one row of the area, these its
    // fields in the order a person reads them: what a screen reader gives of the drawing.
    virtual void describeRow(std::vector<RowField>) {}
};

// A drawing area that keeps nothing, for platforms that show no drawings.
class NoDrawingArea : public DrawingArea {
public:
    void clear() override { m_y = 0; }
    void setFont(const std::string&, double) override {}
    void setForeColor(Rgb) override {}
    void setCurrentY(int twips) override { m_y = twips; }
    int currentY() const override { return m_y; }

protected:
    void emitLine(const std::string&) override {}

private:
    int m_y = 0;
};

// How far a long piece of work is, told by the work from its own thread and read by the desktop
// from the window's: what it does now, and how much of the whole (in the work's own units).
class WorkProgress {
public:
    struct State {
        std::string doing;
        std::uint64_t done = 0, total = 0;
    };

    void tell(std::string doing, std::uint64_t done, std::uint64_t total)
    {
        std::lock_guard lock(m_mutex);
        m_state = {std::move(doing), done, total};
        m_measure = nullptr;
    }
    // For a step the work cannot follow from inside (a copy the system makes in one call): while
    // it runs, `measure` gives how much of it is done, added to the done told last. It is called
    // on the window's thread and must only look (at a file's size, say).
    void measureWith(std::function<std::uint64_t()> measure)
    {
        std::lock_guard lock(m_mutex);
        m_measure = std::move(measure);
    }
    State state() const
    {
        std::lock_guard lock(m_mutex);
        State s = m_state;
        if (m_measure)
            s.done += m_measure();
        if (s.total > 0 && s.done > s.total)
            s.done = s.total;
        return s;
    }

private:
    mutable std::mutex m_mutex;
    State m_state;
    std::function<std::uint64_t()> m_measure;
};

// What the windows see of the desktop. Every text crossing this interface is Windows-1253;
// the implementations convert at their edge. Window state changes arrive through the
// notifications; modal boxes and services are calls that return the user's answer.
class Platform {
public:
    virtual ~Platform() = default;

    // --- window notifications (the state is already changed in the Form) ---
    virtual void formLoaded(Form&) = 0;
    virtual void formShown(Form&) = 0;
    virtual void formUnloaded(Form&) = 0;
    virtual void captionChanged(Form&) = 0;
    virtual void sizeChanged(Form&) = 0;
    virtual void controlChanged(Form&, const Control&) = 0;
    virtual void menuChanged(Form&, const MenuItem&) = 0;
    virtual void statusChanged(Form&, int panel) = 0;
    virtual void focusChanged(Form&, const Control&) = 0;
    virtual void timersChanged(Form&) = 0;
    // Whether a change made now would reach the screen before the next one: false while the last
    // screenful is newer than a screen shows them. A walk that fills boxes as it goes skips them then.
    virtual bool frameDue() const { return true; }
    // The program ended: every window is gone, every file closed.
    virtual void programEnded() = 0;

    // --- long work ---
    // Runs `work` to its end, which may take long (a back-up of a large catalogue): the desktop
    // runs it on a thread of its own, shows `title` and how far the work is in a window of its own
    // while it takes long, and keeps every window drawn; the user's input waits for its end. The
    // work touches no window and no window object. What it throws is thrown here, on the window
    // thread. The default runs it here and shows nothing.
    virtual void runLongWork(const std::string& title, const std::function<void(WorkProgress&)>& work)
    {
        (void)title;
        WorkProgress progress;
        work(progress);
    }

    // --- modal boxes ---
    virtual MsgResult showMessage(const std::string& prompt, MsgButtons buttons, MsgIcon icon,
                                  const std::string& title, bool secondDefault) = 0;
    // The typed text, or the empty text on Cancel or Esc.
    virtual std::string askText(const std::string& prompt, const std::string& title) = 0;
    // A host path, or the empty text when cancelled.
    virtual std::string fileDialog(DialogKind kind, const std::string& title, const std::string& filter,
                                   unsigned flags, const std::string& initial) = 0;
    virtual void beep() = 0;

    // --- pictures and clipboard ---
    // The pixel size of a picture file; nullopt when it is not a readable picture.
    virtual std::optional<PictureSize> pictureSize(const std::string& hostPath) = 0;
    // Puts the picture of that file on the system clipboard.
    virtual void copyPictureToClipboard(const std::string& hostPath, PictureSize size) = 0;

    // --- printer ---
    virtual Printer& printer() = 0;

    // --- drawing areas ---
    // The drawing area of a window, kept as long as the platform. The default keeps nothing.
    virtual DrawingArea& drawingArea(Form&)
    {
        static NoDrawingArea none;
        return none;
    }

    // --- outside programs ---
    // Starts a command line in a normal window without waiting. The first word is the program;
    // nothing of it passes through a shell.
    virtual void startCommand(const std::string& commandLine) = 0;
    // Starts a job file (one command a line) in a window of its own that shows the job's output and
    // its end, without waiting. Fails with FileNotFound when the job cannot start.
    virtual void startJob(const std::string& commandLine) { startCommand(commandLine); }
    // Waits for the job started last to end, the desktop going on meanwhile, and says how it ended.
    virtual JobEnd waitForJob() { return {}; }
    virtual void openHelp(const std::string& hostPath) = 0;
    // A string value under the local-machine root of our own registry; nullopt when absent.
    virtual std::optional<std::string> readRegistry(const std::string& key, const std::string& value) = 0;

    // --- clock and regional settings ---
    virtual DateTime now() = 0;
    virtual char dateSeparator() const { return '/'; }
    virtual char timeSeparator() const { return ':'; }
};

} // namespace melodrion
