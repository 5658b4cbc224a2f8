// Long work keeps the windows alive: a back-up whose record file comes in slowly (read from a
// named pipe that a thread of the test fills a little at a time, as a slow disk would give it)
// shows how far it is in a window of its own, the windows are drawn all the while, and the copy
// that lands is whole. An export to a disk whose syncs take long keeps its window drawn while its
// listings are put on the disk, and says so in a window of its own.
#include "program_fixture.h"

#include "framework/write_steps.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace melodrion;
using namespace melodrion::qttest;
namespace fs = std::filesystem;

namespace {

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    std::atomic<int> paints{0};

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Writes `bytes` into a named pipe in pieces, one every `pause`, once a reader opened it; gives
// up after ten seconds without one.
void feedSlowly(const fs::path& fifo, std::string bytes, int pieces, std::chrono::milliseconds pause)
{
    int fd = -1;
    for (int i = 0; i < 1000 && fd < 0; ++i) {
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0)
        return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const size_t piece = (bytes.size() + pieces - 1) / pieces;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t n = std::min(piece, bytes.size() - at);
        size_t put = 0;
        while (put < n) {
            const ssize_t w = ::write(fd, bytes.data() + at + put, n - put);
            if (w <= 0)
                break;
            put += static_cast<size_t>(w);
        }
        std::this_thread::sleep_for(pause);
    }
    ::close(fd);
}

// A disk whose syncs take long: the write layer's steps are listed into a named pipe that a thread
// reads; after each sync it fills the pipe and waits a while before reading on, so the step after
// the sync waits that long.
class SlowDisk {
public:
    SlowDisk(const fs::path& fifo, std::chrono::milliseconds syncTakes)
    {
        if (::mkfifo(fifo.c_str(), 0600) != 0)
            return;
        m_reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_reader < 0 || m_filler < 0)
            return;
        // One page: what the thread reads is what was just listed, and a filled pipe holds up the next step.
        ::fcntl(m_reader, F_SETPIPE_SZ, 4096);
        ::fcntl(m_reader, F_SETFL, ::fcntl(m_reader, F_GETFL) & ~O_NONBLOCK);
        ::setenv("MELODRION_WRITE_STEPS", fifo.c_str(), 1);
        steps::rearm();
        m_drain = std::thread([this, syncTakes] {
            std::string seen;
            char bytes[4096];
            while (!m_stop) {
                const ssize_t n = ::read(m_reader, bytes, sizeof bytes);
                if (n <= 0)
                    continue;
                seen.append(bytes, static_cast<size_t>(n));
                if (seen.find(" sync ") == std::string::npos) {
                    seen.erase(0, seen.size() > 16 ? seen.size() - 16 : 0);
                    continue;
                }
                seen.clear();
                const std::string full(4096, '\n');
                while (::write(m_filler, full.data(), full.size()) > 0) {
                }
                std::this_thread::sleep_for(syncTakes);
            }
        });
    }
    ~SlowDisk()
    {
        ::unsetenv("MELODRION_WRITE_STEPS");
        steps::rearm();
        m_stop = true;
        if (m_filler >= 0)
            (void)!::write(m_filler, "\n", 1); // wakes the thread
        if (m_drain.joinable())
            m_drain.join();
        for (int fd : {m_reader, m_filler})
            if (fd >= 0)
                ::close(fd);
    }
    bool ready() const { return m_drain.joinable(); }

private:
    int m_reader = -1, m_filler = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_drain;
};

} // namespace

class LongWorkQtTest : public QObject {
    Q_OBJECT

private slots:
    void aSlowBackUpShowsItsProgressAndTheWindowsStayDrawn()
    {
        RunningProgram p;
        QMainWindow* w = p.window();
        QVERIFY(QTest::qWaitForWindowExposed(w));

        // The set to back up: the lists, the marker and a record file that arrives slowly.
        const fs::path from = p.dir() / "slow-disk", to = p.dir() / "backup";
        fs::create_directories(from);
        fs::create_directories(to);
        for (const auto& f : fs::directory_iterator(MELODRION_FIXTURES "/lists"))
            fs::copy_file(f.path(), from / f.path().filename());
        std::ofstream(from / "Backup.txt") << "Melodrion back-up\r\n";
        QCOMPARE(::mkfifo((from / "Melodrion.dat").c_str(), 0600), 0);
        std::string catalogue;
        for (int i = 0; i < 2000; ++i)
            catalogue.append(record({"CD " + std::to_string(i), "Composer " + std::to_string(i), "Title", "", "", ""}).bytes(),
                             RecordLength);
        std::thread feeder(feedSlowly, from / "Melodrion.dat", catalogue, 30, std::chrono::milliseconds(50));

        PaintCounter counter;
        w->centralWidget()->installEventFilter(&counter);
        QTimer redraw; // something on screen that changes while the copy runs (a clock, say)
        redraw.setInterval(40);
        connect(&redraw, &QTimer::timeout, w, [w] { w->centralWidget()->update(); });

        int progressWindows = 0, paintsDuringWork = -1;
        bool busy = false; // a pipe has no size: the bar says only that the copy goes on
        QString said, told;
        {
            ModalAnswers answer([&](QWidget* box) {
                if (box->objectName() == QLatin1String("longWork")) {
                    progressWindows = 1;
                    if (paintsDuringWork < 0) {
                        counter.paints = 0;
                        redraw.start();
                        paintsDuringWork = 0;
                    }
                    paintsDuringWork = counter.paints;
                    // What it said while the slow file came in (the commit's words may follow it).
                    if (auto* doing = box->findChild<QLabel*>(QStringLiteral("doing"));
                        doing && !doing->text().isEmpty() && !told.startsWith(QStringLiteral("Copying Melodrion.dat")))
                        told = doing->text();
                    if (auto* bar = box->findChild<QProgressBar*>(QStringLiteral("progress")))
                        busy = busy || bar->maximum() == 0;
                    return;
                }
                if (auto* dialog = qobject_cast<QFileDialog*>(box)) {
                    const bool open = dialog->acceptMode() == QFileDialog::AcceptOpen;
                    dialog->selectFile(QString::fromStdString(((open ? from : to) / "Backup.txt").string()));
                    static_cast<QDialog*>(dialog)->accept();
                } else if (auto* message = qobject_cast<QMessageBox*>(box)) {
                    said = message->text();
                    if (QAbstractButton* no = message->button(QMessageBox::No))
                        no->click(); // choose both the source and the destination
                    else
                        message->button(QMessageBox::Ok)->click();
                }
            });
            p.platform().run([&] { p.form().click("mnuBackUp"); });
        }
        redraw.stop();
        feeder.join();
        QVERIFY2(said.startsWith(QStringLiteral("Your classical music collection files have been copied")), qPrintable(said));
        qInfo("paints during the copy: %d; told: %s", paintsDuringWork, qPrintable(told));
        QCOMPARE(progressWindows, 1);
        QVERIFY2(paintsDuringWork >= 5, qPrintable(QString::number(paintsDuringWork)));
        QVERIFY(busy);
        QVERIFY2(told.startsWith(QStringLiteral("Copying Melodrion.dat")), qPrintable(told));
        QCOMPARE(p.fileBytes("backup/Melodrion.dat"), catalogue);
        QVERIFY(!fs::exists(to / "Melodrion.dat.part"));
    }

    void anExportToASlowDiskKeepsItsWindowDrawn()
    {
        std::vector<Entry> entries;
        for (int i = 1; i <= 3000; ++i)
            entries.push_back({"CD " + std::to_string(i), "Composer " + std::to_string(i), "Opus " + std::to_string(i),
                               "Orchestra", "Soloist", "Label"});
        RunningProgram p(entries);
        p.platform().run([&] { p.form().click("cmdMulti"); });
        QMainWindow* w = p.window("frmMulti");
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));

        QWidget* page = p.widget<QWidget>("drawingArea", "frmMulti");
        QVERIFY(page);
        PaintCounter counter;
        page->installEventFilter(&counter);
        QTimer redraw; // something on screen that changes while the export runs
        redraw.setInterval(20);
        connect(&redraw, &QTimer::timeout, page, [page] { page->update(); });

        // The paints while a progress window is up, and what the windows said, in turn.
        int paintsInWindows = 0, paintsSeen = 0;
        QStringList told;
        QString said;
        {
            SlowDisk disk(p.dir() / "steps", std::chrono::milliseconds(300));
            QVERIFY(disk.ready());
            ModalAnswers answer([&](QWidget* box) {
                if (box->objectName() == QLatin1String("longWork")) {
                    auto* doing = box->findChild<QLabel*>(QStringLiteral("doing"));
                    if (!doing || doing->text().isEmpty())
                        return;
                    if (told.isEmpty() || told.last() != doing->text())
                        told << doing->text(); // a new window: its paints count from here
                    else
                        paintsInWindows += counter.paints - paintsSeen;
                    paintsSeen = counter.paints;
                    return;
                }
                if (auto* input = qobject_cast<QInputDialog*>(box)) {
                    input->reject(); // the whole collection
                    counter.paints = 0;
                    redraw.start();
                } else if (auto* message = qobject_cast<QMessageBox*>(box)) {
                    said = message->text();
                    redraw.stop();
                    message->button(QMessageBox::Ok)->click();
                }
            });
            p.platform().run([&] { p.form("frmMulti").click("mnuSaveAll"); });
        }
        qInfo("paints: %d in all, %d under a progress window; told: %s", int(counter.paints), paintsInWindows,
              qPrintable(told.join(QStringLiteral("; "))));
        QVERIFY2(said.startsWith(QStringLiteral("All Opus Numbers have been Saved at:")), qPrintable(said));
        QVERIFY2(counter.paints >= 10, qPrintable(QString::number(counter.paints)));
        QVERIFY2(paintsInWindows >= 10, qPrintable(QString::number(paintsInWindows)));
        QCOMPARE(told, QStringList({QStringLiteral("Preparing the listings"), QStringLiteral("Writing the listings to the disk")}));
        const fs::path folder = p.driveRoot() / "Program Files" / "Melodrion400";
        const std::string full = p.fileBytes(fs::relative(folder / "Collection.doc", p.dir()).string());
        QVERIFY(full.find("Opus No= 3000") != std::string::npos);
        QVERIFY(!fs::exists(folder / "Collection.doc.part"));
        QVERIFY(fs::exists(folder / "ShortCollect.doc"));
    }
};

MELODRION_QT_TEST_MAIN(LongWorkQtTest)
#include "long_work_qt_test.moc"
