// The keyboard reaches what the eye sees and nothing else: Tab stops only at controls inside the
// window's visible area (the collapsed record window keeps its edit row and lookup lists out of
// reach until EXPAND shows them), and the cover panel's picture, BACK and caption line are
// buttons that take the focus, that Space presses and that a screen reader knows as buttons.
#include "program_fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QMainWindow>

#include <filesystem>
#include <set>

using namespace melodrion;
using namespace melodrion::qttest;

namespace {

// Every widget Tab reaches in the window, from its first stop round to the first again.
std::vector<QWidget*> tabStops(QMainWindow* w)
{
    std::vector<QWidget*> stops;
    std::set<QWidget*> seen;
    QWidget* first = nullptr;
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Tab);
        QWidget* at = QApplication::focusWidget();
        if (!at || at == first || !seen.insert(at).second)
            break;
        if (!first)
            first = at;
        stops.push_back(at);
    }
    return stops;
}

QStringList outside(QMainWindow* w, const std::vector<QWidget*>& stops)
{
    QStringList out;
    const QRect seen = w->centralWidget()->rect();
    for (QWidget* s : stops) {
        const QRect r(s->mapTo(w->centralWidget(), QPoint(0, 0)), s->size());
        if (!seen.adjusted(0, 0, 3, 3).contains(r))
            out << s->objectName() + QLatin1Char(' ') + QStringLiteral("%1,%2").arg(r.x()).arg(r.y());
    }
    return out;
}

bool reaches(const std::vector<QWidget*>& stops, const char* name)
{
    for (QWidget* s : stops)
        for (QWidget* at = s; at; at = at->parentWidget())
            if (at->objectName() == QLatin1String(name))
                return true;
    return false;
}

} // namespace

class KeyboardReachQtTest : public QObject {
    Q_OBJECT

private slots:
    void tabStopsOnlyWhereTheWindowShows()
    {
        RunningProgram p;
        QMainWindow* w = p.window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        p.widget<QWidget>("txtEpo")->setFocus();
        const auto collapsed = tabStops(w);
        QVERIFY(collapsed.size() > 10);
        qInfo("Tab stops: %d collapsed", int(collapsed.size()));
        QStringList out = outside(w, collapsed);
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QLatin1String("; "))));
        QVERIFY(!reaches(collapsed, "cmdPaste"));
        QVERIFY(!reaches(collapsed, "Combo1"));
        // EXPAND shows the edit row and the lists: now Tab reaches them.
        p.platform().run([&] { p.form().click("Command5"); });
        QCoreApplication::processEvents();
        p.widget<QWidget>("txtEpo")->setFocus();
        const auto expanded = tabStops(w);
        qInfo("Tab stops: %d expanded", int(expanded.size()));
        out = outside(w, expanded);
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QLatin1String("; "))));
        for (const char* name : {"cmdPaste", "cmdCorrect", "cmdNew", "Combo1", "Command1"})
            QVERIFY2(reaches(expanded, name), name);
        // And SHRINK takes them out of reach again.
        p.platform().run([&] { p.form().click("Command5"); });
        QCoreApplication::processEvents();
        QVERIFY(!p.widget<QWidget>("cmdPaste")->focusPolicy());
    }

    void theCoverPanelsCommandsAreButtonsOfTheKeyboard()
    {
        RunningProgram p;
        const auto covers = p.driveRoot() / "Program Files" / "Melodrion400" / "Covers";
        std::filesystem::create_directories(covers);
        std::filesystem::copy_file(MELODRION_FIXTURES "/pictures/wide-600x400.jpg", covers / "CD-0001.jpg");
        std::filesystem::copy_file(MELODRION_FIXTURES "/pictures/tall-300x450.jpg", covers / "CD-0001B.jpg");
        QMainWindow* w = p.window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        p.platform().run([&] { p.form().click("Command10"); }); // IMAGE
        QCoreApplication::processEvents();
        const QString caption = p.widget<QLabel>("Label19")->text();
        for (const char* name : {"Image2", "Label20", "Label19"}) {
            QWidget* c = p.widget<QWidget>(name);
            QVERIFY2(c && c->focusPolicy() == Qt::StrongFocus, name);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
            QVERIFY2(a && a->role() == QAccessible::Button, name);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), name);
        }
        // Their look stays: the caption's text is as it was.
        QCOMPARE(p.widget<QLabel>("Label19")->text(), caption);
        // Space on the picture enlarges it; Enter on BACK shows the back cover.
        p.widget<QWidget>("Image2")->setFocus();
        QTest::keyClick(p.widget<QWidget>("Image2"), Qt::Key_Space);
        QVERIFY(p.window("frmCoverImage") && p.window("frmCoverImage")->isVisible());
        p.window()->activateWindow();
        p.widget<QWidget>("Label20")->setFocus();
        QTest::keyClick(p.widget<QWidget>("Label20"), Qt::Key_Return);
        QVERIFY(p.window("frmBackImage") && p.window("frmBackImage")->isVisible());
    }
};

MELODRION_QT_TEST_MAIN(KeyboardReachQtTest)
#include "keyboard_reach_qt_test.moc"
