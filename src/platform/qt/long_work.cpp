// Long work on the desktop: the work on a thread of its own, and on the window thread a small
// window that says what it does and how far it is, while every window keeps being drawn.
#include "qt_platform.h"

#include "qt_text.h"

#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace melodrion {

namespace {

// Work that ends sooner shows no window: a flash of one would only distract.
constexpr int ShowAfterMs = 400;
constexpr int PollMs = 50;

class LongWorkWindow : public QDialog {
public:
    LongWorkWindow(QWidget* parent, const QString& title) : QDialog(parent)
    {
        setObjectName(QStringLiteral("longWork"));
        setWindowTitle(title);
        // Nothing to press: the work cannot be stopped half way without leaving half a set.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        m_doing = new QLabel(this);
        m_doing->setObjectName(QStringLiteral("doing"));
        m_doing->setTextFormat(Qt::PlainText);
        // Wide enough for its whole title beside the title bar's buttons.
        m_doing->setMinimumWidth(std::max(360, QFontMetrics(font()).horizontalAdvance(title) * 6 / 5 + 100));
        m_bar = new QProgressBar(this);
        m_bar->setObjectName(QStringLiteral("progress"));
        m_bar->setAccessibleName(title);
        layout->addWidget(m_doing);
        layout->addWidget(m_bar);
    }

    void showState(const WorkProgress::State& s)
    {
        const QString doing = qtText(s.doing);
        if (m_doing->text() != doing) {
            m_doing->setText(doing);
            m_bar->setAccessibleDescription(doing);
        }
        if (s.total == 0) {
            m_bar->setRange(0, 0); // how far is not known: the bar only moves
            return;
        }
        m_bar->setRange(0, 1000);
        m_bar->setValue(static_cast<int>(s.done * 1000 / s.total));
    }

protected:
    void reject() override {} // Esc does not close it
    void closeEvent(QCloseEvent* e) override { e->ignore(); }

private:
    QLabel* m_doing = nullptr;
    QProgressBar* m_bar = nullptr;
};

} // namespace

void QtPlatform::runLongWork(const std::string& title, const std::function<void(WorkProgress&)>& work)
{
    WorkProgress progress;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });

    // The window thread serves the windows' drawing and its timers meanwhile (a handler's timer
    // ticks wait as they always do); the user's input waits for the end.
    ++m_busy;
    QPointer<QDialog> shown;
    QElapsedTimer since;
    since.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(PollMs);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done) {
            loop.quit();
            return;
        }
        if (!shown && since.elapsed() >= ShowAfterMs) {
            auto* window = new LongWorkWindow(dialogParent(), qtText(title));
            shown = window;
            window->show();
        }
        if (auto* window = static_cast<LongWorkWindow*>(shown.data()))
            window->showState(progress.state());
        refreshNow();
    });
    poll.start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    poll.stop();
    worker.join();
    delete shown.data();
    --m_busy;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace melodrion
