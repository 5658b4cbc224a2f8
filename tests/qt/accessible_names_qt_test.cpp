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
#include <QMessageBox>
#include <QStatusBar>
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

    // The names are what a person would say of each: a menu item by its text (its key told as
    // its shortcut), a message panel by its message, a button by its move, the media icon by the
    // medium, a question by its message; the about box's rules are nothing to read.
    void namesAPersonWouldSay()
    {
        RunningProgram p;
        QMainWindow* w = p.window();
        const auto menuItem = [&](const char* name) { return w->menuBar()->findChild<QAction*>(QLatin1String(name)); };
        const auto spokenItem = [&](QAction* action) {
            for (QMenu* menu : w->menuBar()->findChildren<QMenu*>()) {
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(menu);
                for (int i = 0; a && i < a->childCount(); ++i)
                    if (a->child(i)->object() == action)
                        return std::pair(a->child(i)->text(QAccessible::Name), a->child(i)->text(QAccessible::Accelerator));
            }
            return std::pair(QString(), QString());
        };
        const struct { const char* item; const char* name; const char* key; } items[] = {
            {"mnuCoverImage", "Cover Image", "Ctrl+G"}, {"mnuEnd", "Exit", "Alt+X"}, {"mnuMenu", "\u039Cenu", "F10"}}; // its caption's M is a Greek capital
        for (const auto& item : items) {
            QAction* action = menuItem(item.item);
            QVERIFY2(action, item.item);
            const auto [name, key] = spokenItem(action);
            QCOMPARE(name, QString::fromUtf8(item.name));
            QCOMPARE(key, QString::fromLatin1(item.key));
        }
        QCOMPARE(spokenName(p.widget<QWidget>("cmdPrevious")), QStringLiteral("Previous"));
        QCOMPARE(spokenName(p.widget<QWidget>("cmdNext")), QStringLiteral("Next"));
        // What the buttons show stays as it was.
        QCOMPARE(p.widget<QPushButton>("cmdPrevious")->text(), QStringLiteral("<-- PREVIOUS"));

        // The media icon follows the entry: CD-0001, then LP-0003.
        std::filesystem::copy_file(MELODRION_FIXTURES "/pictures/icon-32x32.jpg", p.dir() / "Cd.jpg");
        std::filesystem::copy_file(MELODRION_FIXTURES "/pictures/icon-32x32.jpg", p.dir() / "Lp.jpg");
        p.platform().run([&] { p.form().click("CmdFirst"); });
        QCOMPARE(spokenName(p.widget<QWidget>("Image1")), QStringLiteral("Medium: CD"));
        p.platform().run([&] { p.form().click("CmdLast"); });
        QCOMPARE(spokenName(p.widget<QWidget>("Image1")), QStringLiteral("Medium: LP"));

        // Each message panel by its message.
        p.platform().run([&] { p.form().setStatus(2, "Examining... Opus No < 3 >"); });
        QStringList panels;
        for (QLabel* panel : w->statusBar()->findChildren<QLabel*>())
            panels << spokenName(panel);
        QVERIFY2(panels.contains(QStringLiteral("Examining... Opus No < 3 >")), qPrintable(panels.join(QLatin1String(" | "))));
        QCOMPARE(panels.count(QStringLiteral("Program Message Area")), 0);

        // A question box: named by its title, described by its message.
        QString described;
        {
            ModalAnswers answer([&](QWidget* box) {
                described = QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description);
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
            });
            p.platform().run([&] { p.platform().showMessage("Save changes to Opus Number 2?", MsgButtons::YesNo, MsgIcon::Question, "Melodrion 5.0x64", false); });
        }
        QCOMPARE(described, QStringLiteral("Save changes to Opus Number 2?"));

        // The about box's rules are drawn, not read.
        p.platform().run([&] { p.form().click("mnuAbout1"); });
        QMainWindow* about = p.window("frmAbout");
        QVERIFY(about);
        QStringList rules;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* a) {
            if (!a)
                return;
            if (a->text(QAccessible::Name) == QLatin1String("Rule"))
                rules << a->text(QAccessible::Name);
            for (int i = 0; i < a->childCount(); ++i)
                walk(a->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(about));
        QVERIFY2(rules.isEmpty(), qPrintable(rules.join(QLatin1Char(' '))));
        QVERIFY(!about->findChild<QWidget*>(QStringLiteral("Line1")));
    }
};

MELODRION_QT_TEST_MAIN(AccessibleNamesQtTest)
#include "accessible_names_qt_test.moc"
