// Every control, status panel and menu item of every window has a name a screen reader can say:
// its caption, the label beside it, its tooltip, or the name its window gives it.
#include "program_fixture.h"

#include "form_window.h"
#include "help_viewer.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>

#include <functional>

using namespace melodrion;
using namespace melodrion::qttest;

namespace {

QString spokenName(QObject* o)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Name).trimmed() : QString();
}

// What of a window a screen reader would find without a name.
QStringList unnamedIn(QWidget* window)
{
    QStringList unnamed;
    const auto check = [&](QWidget* w) {
        if (spokenName(w).isEmpty())
            unnamed << QStringLiteral("%1.%2 (%3)").arg(window->objectName(), w->objectName(),
                                                         QLatin1String(w->metaObject()->className()));
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QTextBrowser*>(w) ||
            (qobject_cast<QLabel*>(w) && w->parentWidget() && !qobject_cast<QComboBox*>(w->parentWidget())) ||
            w->objectName() == QLatin1String("drawingArea")) {
            check(w);
        }
    }
    // The menu bar's items, and their menus' items, all the way down.
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->menuWidget()) {
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
            for (QAction* a : actions) {
                if (a->isSeparator())
                    continue;
                if (QString(a->text()).remove(QLatin1Char('&')).trimmed().isEmpty())
                    unnamed << QStringLiteral("%1 menu item %2").arg(window->objectName(), a->objectName());
                if (a->menu())
                    walk(a->menu()->actions());
            }
        };
        walk(main->menuBar()->actions());
    }
    return unnamed;
}

} // namespace

class AccessibleNamesQtTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlOfEveryWindowHasAName()
    {
        RunningProgram p;
        const auto covers = p.driveRoot() / "Program Files" / "Melodrion400" / "Covers";
        std::filesystem::create_directories(covers);
        std::filesystem::copy_file(MELODRION_FIXTURES "/pictures/wide-600x400.jpg", covers / "CD-0001.jpg");
        std::filesystem::copy_file(MELODRION_FIXTURES "/pictures/tall-300x450.jpg", covers / "CD-0001B.jpg");
        std::filesystem::copy_file(MELODRION_FIXTURES "/../../../data/MDHelp400.HLP", p.dir() / "MDHelp400.HLP");

        QStringList unnamed;
        const auto look = [&](const std::string& name) {
            QMainWindow* w = p.window(name);
            QVERIFY2(w, name.c_str());
            unnamed << unnamedIn(w);
        };
        const auto click = [&](const char* what, const std::string& form = "frmIstoriki") {
            p.platform().run([&] { p.form(form).click(what); });
        };
        click("Command10");
        look("frmIstoriki");
        click("Image2");
        look("frmCoverImage");
        click("Label20");
        look("frmBackImage");
        click("mnuAbout1");
        look("frmAbout");
        click("cmdOK", "frmAbout");
        QTest::keyClick(p.window(), Qt::Key_F1, Qt::ShiftModifier);
        look("frmHelp");
        click("mnuDedicationItem");
        look("AlbumConv");
        click("mnuHelp1");
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* viewer = dynamic_cast<HelpViewer*>(top))
                unnamed << unnamedIn(viewer);
        click("cmdMulti");
        look("frmMulti");
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }
};

MELODRION_QT_TEST_MAIN(AccessibleNamesQtTest)
#include "accessible_names_qt_test.moc"
