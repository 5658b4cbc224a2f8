// Messages that name the program's own "C:\..." paths: the text stays the program's, the box
// adds where that is on this computer and a button that opens the folder and leaves the box up.
#include "program_fixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

#include <filesystem>

using namespace melodrion;
using namespace melodrion::qttest;

// Drives real message boxes of a running program and checks what the user gets for texts with and
// without a program path. Each test first registers a handler with whenModal, then calls
// showMessage, which returns only once the handler has answered the box. The handler copies what
// it sees into locals of the test, and the checks on them follow after the call.
class MessagePathsQtTest : public QObject {
    Q_OBJECT

private slots:
    void aProgramPathIsShownAsTheHostPathAndItsFolderOpens_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QStringList>("hostPaths"); // below the drive root
        QTest::addColumn<QString>("folder");         // below the drive root
        QTest::newRow("missing cover, its folder there")
            << "CD,DVD,LP or Tape Cover Image:\r\nC:\\Program Files\\Melodrion400\\Covers\\CD 4471.jpg\r\nwas not found."
            << QStringList{"Program Files/Melodrion400/Covers/CD 4471.jpg"} << "Program Files/Melodrion400/Covers";
        // Two files in one folder: both host paths must be listed, yet one click opens their
        // common folder once.
        QTest::newRow("two export files")
            << "< 12 > Opus Numbers have been Saved at:\r\nC:\\Program Files\\Melodrion400\\Collection.doc\r\n"
               "C:\\Program Files\\Melodrion400\\ShortCollect.doc"
            << QStringList{"Program Files/Melodrion400/Collection.doc", "Program Files/Melodrion400/ShortCollect.doc"}
            << "Program Files/Melodrion400";
        // Nowhere is never created, so the expected folder is its parent, Melodrion400, while the
        // host path shown still names Nowhere.
        QTest::newRow("a folder that is not there opens the nearest one")
            << "Search Results up to Opus Number < 3 > were recorded in file C:\\Program Files\\Melodrion400\\Nowhere\\MySearch.doc."
            << QStringList{"Program Files/Melodrion400/Nowhere/MySearch.doc"} << "Program Files/Melodrion400";
    }
    void aProgramPathIsShownAsTheHostPathAndItsFolderOpens()
    {
        QFETCH(QString, prompt);
        QFETCH(QStringList, hostPaths);
        QFETCH(QString, folder);
        RunningProgram p;
        // Creates Melodrion400 along with Covers, so the folders of the first two rows exist; the
        // files themselves do not, and needn't.
        std::filesystem::create_directories(p.driveRoot() / "Program Files" / "Melodrion400" / "Covers");
        const QString root = QString::fromStdString(p.driveRoot().string()) + QLatin1Char('/');
        QStringList opened;
        // Records the folder instead of opening it, so that no file manager starts during the
        // test.
        p.platform().setFolderOpener([&](const QString& f) { opened << f; });

        QString text, informative;
        bool stayedUp = false;
        whenModal([&](QWidget* modal) {
            // A failing QVERIFY returns from this lambda only; without the guard the box would
            // stay up and showMessage would never return.
            const auto close = qScopeGuard([modal] { modal->close(); });
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            text = box->text();
            informative = box->informativeText();
            auto* open = box->findChild<QPushButton*>(QStringLiteral("openFolder"));
            QVERIFY(open);
            open->click();
            // Must be read before OK is clicked, since that click closes the box.
            stayedUp = box->isVisible();
            box->button(QMessageBox::Ok)->click();
        });
        const MsgResult result = p.platform().showMessage(prompt.toStdString(), MsgButtons::OK, MsgIcon::Warning,
                                                          "Melodrion 5.0x64", false);
        QCOMPARE(result, MsgResult::OK);
        // The box holds plain line feeds where the prompt has CR LF; replace works in place, hence
        // the copy of the prompt.
        QCOMPARE(text, QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        for (const QString& host : hostPaths)
            QVERIFY2(informative.contains(root + host), qPrintable(informative));
        QVERIFY(stayedUp);
        // Comparing the whole list also proves that the single click opened exactly one folder.
        QCOMPARE(opened, QStringList{root + folder});
    }

    void aMessageWithoutAProgramPathHasNoFolderButton()
    {
        RunningProgram p;
        bool plain = false;
        whenModal([&](QWidget* modal) {
            const auto close = qScopeGuard([modal] { modal->close(); });
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            // Starts out false, so the check at the end also fails if the handler never got this
            // far.
            plain = box->informativeText().isEmpty() && !box->findChild<QPushButton*>(QStringLiteral("openFolder"));
            // A message box's frame has a close button only, as an input box's has.
            QVERIFY(box->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(!box->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            QVERIFY(!box->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            box->button(QMessageBox::Yes)->click();
        });
        QCOMPARE(p.platform().showMessage("Shall I print these Opus Numbers?", MsgButtons::YesNoCancel,
                                          MsgIcon::Question, "Melodrion 5.0x64", false),
                 MsgResult::Yes);
        QVERIFY(plain);
    }
};

MELODRION_QT_TEST_MAIN(MessagePathsQtTest)
#include "message_paths_qt_test.moc"
