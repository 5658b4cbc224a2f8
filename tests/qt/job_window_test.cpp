// The re-sort jobs run in a window of ours that shows their output and their end; the program
// learns the job's exit status only when it has ended.
#include "framework/catalogue_lock.h"
#include "framework/errors.h"
#include "framework/paths.h"
#include "job_window.h"
#include "qt_platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <filesystem>

#include <unistd.h>

using namespace melodrion;

namespace {

QWidget* jobWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("jobWindow") && w->isVisible())
            return w;
    return nullptr;
}

void writeText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class JobWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_cwd = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
    }
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("jobWindow"))
                delete w;
        QDir::setCurrent(m_cwd);
        m_dir.reset();
    }

    void theEndAndItsStatusReachTheProgram_data()
    {
        QTest::addColumn<QByteArray>("job");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("stays"); // the window stays open after the end
        QTest::newRow("success") << QByteArray("sh -c \"sleep 0.2; echo sorted\"\n") << 0 << "sorted" << false;
        QTest::newRow("failure") << QByteArray("sh -c \"echo 'no room left' >&2; exit 3\"\necho never\n") << 3
                                 << "no room left" << true;
        QTest::newRow("a program that does not exist")
            << QByteArray("no-such-program-of-ours\n") << 127 << "no-such-program-of-ours could not be started" << true;
        QTest::newRow("killed") << QByteArray("sh -c \"kill -9 $$\"\n") << 255 << "was killed" << true;
    }
    void theEndAndItsStatusReachTheProgram()
    {
        QFETCH(QByteArray, job);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(bool, stays);
        writeText(QStringLiteral("ndxcomp.bat"), job);
        QtPlatform platform{PathMap(m_dir->path().toStdString())};
        platform.startJob("ndxcomp.bat");
        QVERIFY(jobWindow() != nullptr); // shown at once, while the job runs
        const JobEnd end = platform.waitForJob();
        QCOMPARE(end.status, status);
        QVERIFY2(QString::fromStdString(end.output).contains(said), end.output.c_str());
        QVERIFY(!QString::fromStdString(end.output).contains(QStringLiteral("never")));
        QCoreApplication::processEvents();
        // Every job's window is still there at its end, with the end told.
        QVERIFY(jobWindow() != nullptr);
        auto* state = jobWindow()->findChild<QLabel*>(QStringLiteral("jobState"));
        QVERIFY(state);
        if (!stays) {
            QVERIFY2(state->text().contains(QStringLiteral("ended: ") + said), qPrintable(state->text()));
            // A moment later a success's window goes by itself.
            QTest::qWait(JobWindow::LingerMs / 2);
            QVERIFY(jobWindow() != nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(jobWindow() == nullptr, JobWindow::ShownAtLeastMs + 2000);
        } else {
            auto* text = jobWindow()->findChild<QPlainTextEdit*>(QStringLiteral("jobOutput"));
            QVERIFY(text && text->toPlainText().contains(said));
            auto* state = jobWindow()->findChild<QLabel*>(QStringLiteral("jobState"));
            QVERIFY(state && state->text().contains(QStringLiteral("exit status %1").arg(status)));
        }
    }

    // The real sort program under a file-size limit: its write fails, it says so and ends with
    // status 1, and the catalogue is the old one with nothing beside it.
    void aFailedSortIsAFailedJob()
    {
        QByteArray catalogue;
        for (int i = 40; i > 0; --i)
            catalogue += QByteArray(455, char('A' + i % 26));
        writeText(QStringLiteral("Melodrion.dat"), catalogue);
        writeText(QStringLiteral("ndxcomp.bat"),
                  QByteArray("sh -c \"ulimit -f 4 && exec " MELODRION_RESORT " --by composer Melodrion.dat\"\n"));
        QtPlatform platform{PathMap(m_dir->path().toStdString())};
        platform.startJob("ndxcomp.bat");
        const JobEnd end = platform.waitForJob();
        QCOMPARE(end.status, 1);
        QVERIFY2(QString::fromStdString(end.output).contains(QStringLiteral("File too large")), end.output.c_str());
        QCOMPARE(readBytes(QStringLiteral("Melodrion.dat")), catalogue);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("Melodrion.dat"), QStringLiteral("ndxcomp.bat")}));
    }

    // The real sort program tells the entries it read, sorted and wrote; the window shows each
    // line as it comes, its bar at the end when the last entry is written, and the result.
    void theSortShowsItsProgress()
    {
        QByteArray catalogue;
        for (int i = 40; i > 0; --i)
            catalogue += QByteArray(455, char('A' + i % 26));
        writeText(QStringLiteral("Melodrion.dat"), catalogue);
        writeText(QStringLiteral("ndxcomp.bat"), QByteArray(MELODRION_RESORT " --by composer Melodrion.dat\n"));
        QtPlatform platform{PathMap(m_dir->path().toStdString())};
        platform.startJob("ndxcomp.bat");
        const JobEnd end = platform.waitForJob();
        QCOMPARE(end.status, 0);
        const QString said = QString::fromStdString(end.output);
        for (const char* line : {"Read 40 entries of Melodrion.dat", "Sorted 40 entries by composer",
                                 "Written 40 of 40 entries", "Melodrion.dat is sorted by composer: 40 entries"})
            QVERIFY2(said.contains(QLatin1String(line)), qPrintable(said));
        QVERIFY(said.indexOf(QLatin1String("Read")) < said.indexOf(QLatin1String("Sorted")));
        QVERIFY(said.indexOf(QLatin1String("Sorted")) < said.indexOf(QLatin1String("Written")));
        QWidget* window = jobWindow();
        QVERIFY(window);
        auto* bar = window->findChild<QProgressBar*>(QStringLiteral("jobProgress"));
        QVERIFY(bar && bar->maximum() > 0 && bar->value() == bar->maximum());
        auto* state = window->findChild<QLabel*>(QStringLiteral("jobState"));
        QVERIFY2(state->text().contains(QStringLiteral("sorted by composer: 40 entries")), qPrintable(state->text()));
    }

    // The window hands the catalogue's lock to its re-sort job through the job window: the sort
    // program started there holds it with the window. Without the hand-over it is refused,
    // naming the window's process.
    void theJobHoldsTheLockTheWindowHandsIt()
    {
        QByteArray catalogue;
        for (int i = 40; i > 0; --i)
            catalogue += QByteArray(455, char('A' + i % 26));
        writeText(QStringLiteral("Melodrion.dat"), catalogue);
        writeText(QStringLiteral("ndxcomp.bat"), QByteArray(MELODRION_RESORT " --by composer Melodrion.dat\n"));
        auto lock = CatalogueLock::take(m_dir->path().toStdString(), CatalogueUse::Window);
        QtPlatform platform{PathMap(m_dir->path().toStdString())};
        platform.startJob("ndxcomp.bat");
        const JobEnd refused = platform.waitForJob();
        QCOMPARE(refused.status, 1);
        const QString ours = QStringLiteral("(process %1), which shows it in a window").arg(::getpid());
        QVERIFY2(QString::fromStdString(refused.output).contains(ours), refused.output.c_str());
        QCOMPARE(readBytes(QStringLiteral("Melodrion.dat")), catalogue);

        lock->handToJob();
        platform.startJob("ndxcomp.bat");
        const JobEnd sorted = platform.waitForJob();
        lock->takeBackFromJob();
        QVERIFY2(sorted.status == 0, sorted.output.c_str());
        QVERIFY(readBytes(QStringLiteral("Melodrion.dat")) != catalogue);
        QCOMPARE(readBytes(QStringLiteral("Melodrion.dat")).size(), catalogue.size());
    }

    void aMissingJobFileCannotStart()
    {
        QtPlatform platform{PathMap(m_dir->path().toStdString())};
        try {
            platform.startJob("ndxid.bat");
            QFAIL("no failure");
        } catch (const Failure& f) {
            QCOMPARE(f.condition(), Condition::FileNotFound);
        }
        QVERIFY(jobWindow() == nullptr);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_cwd;
};

QTEST_MAIN(JobWindowTest)
#include "job_window_test.moc"
