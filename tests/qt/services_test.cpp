// The desktop's services to the window objects: picture sizes, file dialogs, outside programs.
#include "program_fixture.h"

#include "framework/errors.h"

#include <QFileDialog>

#include <filesystem>
#include <fstream>

using namespace melodrion;
using namespace melodrion::qttest;

// These tests run the Qt platform object against real files, a real dialog and a real child
// process. The picture test is driven by a table of rows, the dialog test answers a modal window
// from a callback, and the command tests look at what the started program wrote or at the failure
// thrown. Each test builds its own platform over a temporary directory, so no state passes through
// the platform from one test to the next.
class ServicesTest : public QObject {
    Q_OBJECT

private slots:
    void pictureSizesComeFromThePictures_data()
    {
        // QTest runs this function first and then the test of the same name once per row. A width
        // of 0 marks a file for which no size may come back.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("wide") << "wide-600x400.jpg" << 600 << 400;
        QTest::newRow("tall") << "tall-300x450.jpg" << 300 << 450;
        QTest::newRow("icon") << "icon-32x32.jpg" << 32 << 32;
        QTest::newRow("damaged") << "damaged-cut-before-frame.jpg" << 0 << 0;
        QTest::newRow("a list file") << "../lists/Labels.txt" << 0 << 0;
        QTest::newRow("missing") << "no-such-picture.jpg" << 0 << 0;
    }
    void pictureSizesComeFromThePictures()
    {
        QFETCH(QString, file);
        QFETCH(int, width);
        QFETCH(int, height);
        QtPlatform platform{PathMap(std::filesystem::temp_directory_path())};
        // The result is tested for presence before it is dereferenced, so a file that yields no
        // size is told apart from a picture with a size.
        const auto size = platform.pictureSize(MELODRION_FIXTURES "/pictures/" + file.toStdString());
        if (width == 0) {
            QVERIFY(!size);
        } else {
            QVERIFY(size);
            QCOMPARE(size->width, width);
            QCOMPARE(size->height, height);
        }
    }

    // The window objects' filters ("Text|*.txt") as the dialog shows them, the title and the
    // initial name; the chosen host path comes back, or nothing when cancelled.
    void theFileDialogTakesTheWindowsFilter()
    {
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("MyBackup.txt"));
        std::ofstream(chosen.toStdString()) << "x";
        QtPlatform platform{PathMap(dir.path().toStdString())};
        for (bool accept : {true, false}) {
            QString title;
            QStringList filters;
            // The callback must be set before fileDialog is called, because that call returns only
            // after the dialog has been closed. A failed QVERIFY in here leaves just the lambda,
            // not the test.
            whenModal([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                title = dialog->windowTitle();
                filters = dialog->nameFilters();
                if (accept) {
                    dialog->selectFile(chosen);
                    // QFileDialog declares accept() as protected, so the call goes through the
                    // public one of QDialog; being virtual, it still runs the file dialog's own
                    // version.
                    static_cast<QDialog*>(dialog)->accept();
                } else {
                    dialog->reject();
                }
            });
            const std::string path =
                platform.fileDialog(DialogKind::Open, "Melodrion 5.0x64 - Select Installation Drive/Directory",
                                    "Opus Backup file (*Backup.txt)|*Backup.txt|All files|*.*", 0x80200,
                                    chosen.toStdString());
            QCOMPARE(title, QStringLiteral("Melodrion 5.0x64 - Select Installation Drive/Directory"));
            // The filter string holds pairs split at "|". A description that already shows its
            // pattern stays as it is, while "All files" gets " (*.*)" added.
            QCOMPARE(filters, QStringList({QStringLiteral("Opus Backup file (*Backup.txt)"),
                                           QStringLiteral("All files (*.*)")}));
            QCOMPARE(QString::fromStdString(path), accept ? chosen : QString());
        }
    }

    // An outside program starts with its arguments as words, never through a shell.
    void commandsStartWithoutAShell()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("job.sh"));
        const QString out = dir.filePath(QStringLiteral("out.txt"));
        {
            // The inner block closes the stream, so the script is complete and no longer open for
            // writing when it is started.
            std::ofstream s(script.toStdString());
            s << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$OUT_FILE\"\n";
        }
        std::filesystem::permissions(script.toStdString(), std::filesystem::perms::owner_all);
        // The child inherits the environment, so this must be set before the start.
        qputenv("OUT_FILE", out.toLocal8Bit());
        QtPlatform platform{PathMap(dir.path().toStdString())};
        platform.startCommand(script.toStdString() + " \"two words\" $HOME;true");
        // The program runs on its own, so its output is polled for. The shell creates the file
        // before printf fills it, hence the test on size and not on existence.
        QTRY_VERIFY(QFileInfo(out).size() > 0);
        std::ifstream in(out.toStdString());
        const std::string args(std::istreambuf_iterator<char>(in), {});
        // Each argument ends in "|": the quoted blank stays inside the first word, and a shell
        // would have replaced $HOME and cut the line at the semicolon.
        QCOMPARE(args, std::string("two words|$HOME;true|"));
    }

    void aMissingProgramFailsAsFileNotFound()
    {
        QtPlatform platform{PathMap(std::filesystem::temp_directory_path())};
        try {
            platform.startCommand("/nonexistent/ndxcomp.bat");
            QFAIL("no failure");
        } catch (const Failure& f) {
            QCOMPARE(f.condition(), Condition::FileNotFound);
        }
    }
};

MELODRION_QT_TEST_MAIN(ServicesTest)
#include "services_test.moc"
