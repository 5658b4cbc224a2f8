// A newcomer's first start on the desktop: from a home folder without a catalogue, the default
// folder gets a new one from the build's starter files and the record window shows it empty,
// with no message; the window carries the program's icon and the desktop file name.
#include "program_fixture.h"

#include "program_icon.h"
#include "catalogue/catalogue_folder.h"

#include <QLineEdit>
#include <QMessageBox>

using namespace melodrion;
using namespace melodrion::qttest;

class FirstStartQtTest : public QObject {
    Q_OBJECT

private slots:
    void theFirstStartShowsAnEmptyRecordWindow()
    {
        namespace fs = std::filesystem;
        QTemporaryDir dir;
        const fs::path home = fs::path(dir.path().toStdString()) / "home";
        const fs::path drive = fs::path(dir.path().toStdString()) / "drive_c";
        fs::create_directories(home);
        PathMap paths(drive);
        paths.setDataDir(MELODRION_DATA_OUT);

        const auto start = prepareCatalogueFolder(std::nullopt, home, paths);
        QCOMPARE(QString::fromStdString(start.error), QString());
        QCOMPARE(start.folder, drive / "Program Files" / "Melodrion400");
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QString::fromStdString(start.folder.string())));

        QGuiApplication::setDesktopFileName(QLatin1String(DesktopId));
        QApplication::setWindowIcon(programIcon());
        {
            QtPlatform platform(paths);
            auto app = makeProgram(platform, paths);
            bool messageShown = false;
            whenModal([&](QWidget* modal) {
                messageShown = true;
                if (auto* box = qobject_cast<QMessageBox*>(modal))
                    qWarning() << box->text();
                modal->close();
            });
            platform.run([&] { startProgram(*app); });
            QVERIFY(!app->ended());
            QVERIFY(!messageShown);
            QMainWindow* w = platform.window("frmIstoriki");
            QVERIFY(w && w->isVisible());
            QCOMPARE(w->windowTitle(), QStringLiteral("Melodrion 5.0x64 - My Music Collection - Opus No:  1  of  1"));
            QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("txtEpo"))->text(), QString());
            QVERIFY(!w->windowIcon().isNull());
            QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.melodrion.melodrion"));
        }
        QDir::setCurrent(old);
        // The new catalogue is on disk: an empty record file and the lists it started with.
        QCOMPARE(fs::file_size(start.folder / "Melodrion.dat"), 0u);
        for (const char* list : LookupListFiles)
            QVERIFY(fs::file_size(start.folder / list) > 0);
        QVERIFY(fs::is_empty(home));
    }
};

MELODRION_QT_TEST_MAIN(FirstStartQtTest)
#include "first_start_qt_test.moc"
