// Long work keeps the windows alive: a back-up whose record file comes in slowly (read from a
// named pipe that a thread of the test fills a little at a time, as a slow disk would give it)
// shows how far it is in a window of its own, the windows are drawn all the while, and the copy
// that lands is whole.
#include "program_fixture.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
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
        QStringList toldAll; // every text the window showed: the last may already be the sync's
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
                    if (auto* doing = box->findChild<QLabel*>(QStringLiteral("doing")); doing && !doing->text().isEmpty()) {
                        told = doing->text();
                        if (!toldAll.contains(told))
                            toldAll << told;
                    }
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
        const bool toldTheCopy = std::any_of(toldAll.begin(), toldAll.end(), [](const QString& t) {
            return t.startsWith(QStringLiteral("Copying Melodrion.dat"));
        });
        QVERIFY2(toldTheCopy, qPrintable(toldAll.join(QStringLiteral(" | "))));
        QCOMPARE(p.fileBytes("backup/Melodrion.dat"), catalogue);
        QVERIFY(!fs::exists(to / "Melodrion.dat.part"));
    }
};

MELODRION_QT_TEST_MAIN(LongWorkQtTest)
#include "long_work_qt_test.moc"
