#pragma once

#include "framework/form.h"
#include "platform/platform.h"

#include <deque>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace melodrion {

class Application;

// The scenario could not go on (no fitting answer queued, unknown control, ...).
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A platform that answers modal boxes from a queue and writes everything the program does to
// a transcript, one event a line, in UTF-8.
class ScriptPlatform : public Platform {
public:
    explicit ScriptPlatform(std::ostream& transcript);
    ~ScriptPlatform() override;

    struct Answer {
        enum class Kind { Text, Button, File } kind;
        std::string value; // Text and File: UTF-8; Button: OK, Cancel, Yes, No
    };
    void queue(Answer a) { m_answers.push_back(std::move(a)); }
    // How the next job the program waits for ends; without one a job ends with status 0, no output.
    void queueJob(JobEnd end) { m_jobs.push_back(std::move(end)); }

    // The clock the program reads: the host's until set.
    void setClock(long long epochSeconds);
    // Advances the clock and fires the timers that fall due, in order.
    void wait(double seconds, Application& app);

    // The lines gather in a buffer of this size before they are written out.
    static constexpr std::size_t BufferBytes = 256 * 1024;
    // Writes a transcript line as it stands, gathered with the caption and status lines.
    void line(const std::string& text);
    // Writes out the lines gathered, as the end of the run does: for whoever reads the transcript
    // while the program runs.
    void flush() { flushPending(); }
    // Writes head (which ends in an opening quote), text in the code page, and the closing quote
    // as a line: the text escaped and converted as the transcript wants, gathered with the caption
    // lines when it needs neither.
    void quotedLine(const std::string& head, const std::string& text) { (void)pendQuoted(head, text); }

    // --- Platform ---
    void formLoaded(Form&) override;
    void formShown(Form&) override;
    void formUnloaded(Form&) override;
    void captionChanged(Form&) override;
    void sizeChanged(Form&) override {}
    void controlChanged(Form&, const Control&) override {}
    void menuChanged(Form&, const MenuItem&) override {}
    void statusChanged(Form&, int panel) override;
    void focusChanged(Form&, const Control&) override;
    void timersChanged(Form&) override;
    void programEnded() override;

    MsgResult showMessage(const std::string& prompt, MsgButtons buttons, MsgIcon icon, const std::string& title,
                          bool secondDefault) override;
    std::string askText(const std::string& prompt, const std::string& title) override;
    std::string fileDialog(DialogKind kind, const std::string& title, const std::string& filter, unsigned flags,
                           const std::string& initial) override;
    void beep() override;
    std::optional<PictureSize> pictureSize(const std::string& hostPath) override;
    void copyPictureToClipboard(const std::string& hostPath, PictureSize size) override;
    Printer& printer() override;
    DrawingArea& drawingArea(Form& f) override;
    void startCommand(const std::string& commandLine) override;
    void startJob(const std::string& commandLine) override;
    JobEnd waitForJob() override;
    void openHelp(const std::string& hostPath) override;
    std::optional<std::string> readRegistry(const std::string& key, const std::string& value) override;
    DateTime now() override;

    // The registry file our own registry layer reads (see docs/scripting.md).
    void setRegistryFile(std::string path) { m_registryFile = std::move(path); }

private:
    struct Scheduled {
        Form* form;
        std::string timer;
        long long dueMs;
        int intervalMs;
    };

    std::ostream& m_out;
    std::deque<Answer> m_answers;
    std::deque<JobEnd> m_jobs;
    std::string m_jobRunning;
    bool m_clockSet = false;
    bool m_clockFromScenario = false;
    long long m_clockMs = 0;
    std::vector<Scheduled> m_timers;
    std::unique_ptr<Printer> m_printer;
    std::map<const Form*, std::unique_ptr<DrawingArea>> m_drawingAreas;
    std::string m_registryFile;
    // Caption and status lines not yet written out (a scan makes one for every entry), the heads
    // of such lines and the window (and panel) they name.
    std::unique_ptr<char[]> m_pending;
    std::size_t m_pendingSize = 0;
    std::string m_captionHead, m_statusHead;
    const Form* m_captionForm = nullptr;
    // The last caption line while it is in the buffer as it stands (plain, one line): where it
    // starts (NoLine when gone), its length, and the caption's version it told.
    static constexpr std::size_t NoLine = ~std::size_t{0};
    std::size_t m_lastCaptionAt = NoLine, m_lastCaptionSize = 0;
    std::uint64_t m_lastCaptionVersion = 0;
    const Form* m_statusForm = nullptr;
    int m_statusPanel = 0;
    // Each returns where in the buffer what it pended starts (NoLine when written out at once).
    std::size_t pend(const char* text, std::size_t size);
    // Pends head, text and the closing quote as a line, the text escaped and converted as needed.
    std::size_t pendQuoted(const std::string& head, const std::string& text);
    // Writes the lines gathered; a full buffer and the destructor call it.
    void flushPending();

    long long clockMs();
};

// A text in double quotes with the transcript's escapes (\" \\ \r \n \t).
std::string quote(const std::string& utf8);

} // namespace melodrion
