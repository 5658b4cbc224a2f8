// The help viewer and the auxiliary windows on the desktop: the help file at its contents, the
// dedication's check mark, the about box's keys, the read-only biography; the frames and places
// of the about box, the shortcut-keys window and the help viewer.
#include "program_fixture.h"

#include "help_viewer.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBrowser>

#include <filesystem>

using namespace melodrion;
using namespace melodrion::qttest;

namespace {

const char* const HelpSource = MELODRION_FIXTURES "/../../../data/MDHelp400.HLP";

HelpViewer* helpViewer()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = dynamic_cast<HelpViewer*>(w); v && v->isVisible())
            return v;
    return nullptr;
}

void trigger(RunningProgram& p, const char* item, const std::string& form = "frmIstoriki")
{
    auto* action = p.window(form)->menuBar()->findChild<QAction*>(QString::fromLatin1(item));
    QVERIFY(action);
    action->trigger();
}

} // namespace

class AuxQtTest : public QObject {
    Q_OBJECT

private slots:
    // Ctrl+F1 and the menu item both open the program's help file in the viewer, at its
    // contents, with links to every topic.
    void theHelpFileOpensAtItsContents_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("menu") << false;
        QTest::newRow("Ctrl+F1") << true;
    }
    void theHelpFileOpensAtItsContents()
    {
        QFETCH(bool, byKey);
        RunningProgram p;
        std::filesystem::copy_file(HelpSource, p.dir() / "MDHelp400.HLP");
        if (byKey)
            QTest::keyClick(p.window(), Qt::Key_F1, Qt::ControlModifier);
        else
            trigger(p, "mnuHelp1");
        HelpViewer* viewer = helpViewer();
        QVERIFY(viewer);
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Melodrion Help"));
        QTextBrowser* text = viewer->browser();
        QCOMPARE(text->source().fragment(), QStringLiteral("contents"));
        QCOMPARE(text->source().fileName(), QStringLiteral("MDHelp400.HLP"));
        const QString plain = text->toPlainText();
        QVERIFY(plain.contains(QStringLiteral("Contents")));
        QVERIFY(plain.contains(QStringLiteral("Shortcut keys")));
        // A topic link moves within the file, and Back returns.
        text->setSource(QUrl(QStringLiteral("#keys")));
        QCOMPARE(text->source().fragment(), QStringLiteral("keys"));
        QVERIFY(text->isBackwardAvailable());
        text->backward();
        QCOMPARE(text->source().fragment(), QStringLiteral("contents"));
        // The record window goes on, the viewer beside it.
        QVERIFY(p.window()->isVisible());
        viewer->close();
    }

    // The program tests nothing: a missing help file is the viewer's to report.
    void aMissingHelpFileIsReportedInTheViewer()
    {
        RunningProgram p;
        trigger(p, "mnuHelp1");
        HelpViewer* viewer = helpViewer();
        QVERIFY(viewer);
        QVERIFY(viewer->browser()->toPlainText().startsWith(QStringLiteral("Cannot find the help file ")));
        QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("MDHelp400.HLP")));
        QVERIFY(!QApplication::activeModalWidget());
        viewer->close();
    }

    void theDedicationItemShowsACheckMark()
    {
        RunningProgram p;
        auto* item = p.window()->menuBar()->findChild<QAction*>(QStringLiteral("mnuDedicationItem"));
        QVERIFY(item);
        QVERIFY(item->isCheckable());
        QVERIFY(item->isChecked());
        QCOMPARE(item->text(), QStringLiteral("K. Andreou"));
        trigger(p, "mnuDedicationItem");
        QVERIFY(p.window("AlbumConv"));
        QVERIFY(item->isChecked());
        auto* biography = p.widget<QPlainTextEdit>("Text1", "AlbumConv");
        QVERIFY(biography);
        QVERIFY(biography->isReadOnly());
        QVERIFY(biography->toPlainText().startsWith(QStringLiteral("K. Andreou (1928 - 2004)")));
    }

    void escClosesTheAboutBoxLikeOk_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void escClosesTheAboutBoxLikeOk()
    {
        QFETCH(int, key);
        RunningProgram p;
        trigger(p, "mnuAbout1");
        QVERIFY(p.window("frmAbout"));
        auto* size = p.widget<QLabel>("lblCollectionSize", "frmAbout");
        QVERIFY(size);
        QCOMPARE(size->text(), QStringLiteral("My Collection Version:    3"));
        QTest::keyClick(p.window("frmAbout"), Qt::Key(key));
        QVERIFY(!p.form("frmAbout").isLoaded());
        QVERIFY(p.form().isLoaded());
    }

    void theShortcutKeysHeadingsAreCentred()
    {
        RunningProgram p;
        QTest::keyClick(p.window(), Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(p.window("frmHelp"));
        for (const char* name : {"Label1", "Label2"}) {
            auto* heading = p.widget<QLabel>(name, "frmHelp");
            QVERIFY(heading);
            QVERIFY(heading->alignment().testFlag(Qt::AlignHCenter));
        }
        QVERIFY(p.widget<QLabel>("Label3", "frmHelp")->alignment().testFlag(Qt::AlignLeft));
    }

    // The about box: a dialog frame without minimise and maximise buttons, kept out of the task
    // bar, centred over the record window; the shortcut-keys window: no minimise or
    // maximise button either, in the task bar, centred over the window it was asked from.
    void theAboutBoxAndTheShortcutKeysHaveTheirFramesAndPlaces()
    {
        RunningProgram p;
        trigger(p, "mnuAbout1");
        QMainWindow* about = p.window("frmAbout");
        QVERIFY(about && about->isVisible());
        const Qt::WindowFlags a = about->windowFlags();
        QCOMPARE(a & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(a.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!a.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!a.testFlag(Qt::WindowMaximizeButtonHint));
        // A box of the record window: centred over it, inside the screen.
        const QPoint off = about->frameGeometry().center() - p.window()->frameGeometry().center();
        QVERIFY2(off.manhattanLength() <= 6, qPrintable(QStringLiteral("%1, %2 off centre").arg(off.x()).arg(off.y())));
        QVERIFY(about->screen()->availableGeometry().contains(about->frameGeometry()));
        QCOMPARE(about->minimumSize(), about->maximumSize());
        // Its contact lines point at what exists: the manual page and the README's place.
        auto* contact = p.widget<QLabel>("lblDisclaimer", "frmAbout");
        QVERIFY(contact);
        QVERIFY2(contact->text().contains(QStringLiteral("man melodrion")) &&
                     contact->text().contains(QStringLiteral("/doc/melodrion/README.md")) &&
                     !contact->text().contains(QStringLiteral("example.org")),
                 qPrintable(contact->text()));

        QTest::keyClick(p.window(), Qt::Key_F1, Qt::ShiftModifier);
        QMainWindow* keys = p.window("frmHelp");
        QVERIFY(keys && keys->isVisible());
        const Qt::WindowFlags k = keys->windowFlags();
        QCOMPARE(k & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(k.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!k.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!k.testFlag(Qt::WindowMaximizeButtonHint));
        // Over the window it was asked from, inside the screen.
        const QPoint keysOff = keys->frameGeometry().center() - p.window()->frameGeometry().center();
        QVERIFY2(keysOff.manhattanLength() <= 10, qPrintable(QStringLiteral("%1, %2 off centre").arg(keysOff.x()).arg(keysOff.y())));
        QVERIFY(keys->screen()->availableGeometry().contains(keys->frameGeometry()));
        QCOMPARE(keys->minimumSize(), keys->maximumSize());
    }

    // The help viewer opens centred over the window it was asked from, each time it opens anew.
    void theHelpViewerOpensOverTheAskingWindow()
    {
        RunningProgram p;
        std::filesystem::copy_file(HelpSource, p.dir() / "MDHelp400.HLP");
        trigger(p, "mnuHelp1");
        HelpViewer* viewer = helpViewer();
        QVERIFY(viewer);
        viewer->close();
        // Small enough for the test screen to hold it wherever the record window stands.
        viewer->resize(200, 120);
        for (const QPoint at : {QPoint(10, 20), QPoint(40, 200)}) {
            p.window()->move(at);
            trigger(p, "mnuHelp1");
            QCOMPARE(helpViewer(), viewer);
            const QPoint off = viewer->frameGeometry().center() - p.window()->frameGeometry().center();
            QVERIFY2(off.manhattanLength() <= 4, qPrintable(QStringLiteral("%1, %2 off centre").arg(off.x()).arg(off.y())));
            viewer->close();
        }
    }
};

MELODRION_QT_TEST_MAIN(AuxQtTest)
#include "aux_qt_test.moc"
