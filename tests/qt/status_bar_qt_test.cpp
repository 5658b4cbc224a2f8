// The status bars on the desktop: the panels stand in the window's order, and a long message
// in the message panel does not squeeze the key-state and date panels.
#include "program_fixture.h"

#include <QLabel>
#include <QScopeGuard>
#include <QStatusBar>

using namespace melodrion;
using namespace melodrion::qttest;

namespace {

QLabel* panel(RunningProgram& p, const std::string& form, int n)
{
    return p.widget<QLabel>(qPrintable(QStringLiteral("panel%1").arg(n)), form);
}

// A panel shows its whole text when it is at least as wide as the text with its frame.
bool showsWholeText(const QLabel* l)
{
    return l->contentsRect().width() >= l->fontMetrics().horizontalAdvance(l->text());
}

} // namespace

class StatusBarQtTest : public QObject {
    Q_OBJECT

private slots:
    // On a desktop whose font is larger than the classic one, too.
    void aLongMessageLeavesTheOtherPanelsWhole_data()
    {
        QTest::addColumn<int>("fontPixels");
        QTest::newRow("desktop font") << 0;
        QTest::newRow("large desktop font") << 18;
    }
    void aLongMessageLeavesTheOtherPanelsWhole()
    {
        QFETCH(int, fontPixels);
        const QFont before = QApplication::font();
        QFont large = before;
        if (fontPixels > 0)
            large.setPixelSize(fontPixels);
        QApplication::setFont(large);
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        RunningProgram p;
        const std::string message =
            "Opus Number < 27 > will be printed. Click on 'PRINT' to print all selected opus numbers, "
            "and this message goes on well past the width of the window it stands in";
        p.platform().run([&] { p.form().setStatus(2, message); });
        QCoreApplication::processEvents();
        for (int n : {3, 4, 5}) {
            QLabel* l = panel(p, "frmIstoriki", n);
            QVERIFY(l);
            QVERIFY2(showsWholeText(l), qPrintable(QStringLiteral("panel %1 \"%2\" is %3 wide").arg(n).arg(l->text()).arg(l->width())));
        }
        // The first panel keeps its room beside the long message, and no panel lies over the next.
        QVERIFY2(panel(p, "frmIstoriki", 1)->width() >= 40,
                 qPrintable(QStringLiteral("panel 1 is %1 wide").arg(panel(p, "frmIstoriki", 1)->width())));
        for (int n : {1, 2, 3, 4}) {
            const QRect left = panel(p, "frmIstoriki", n)->geometry(), right = panel(p, "frmIstoriki", n + 1)->geometry();
            QVERIFY2(left.right() < right.left(),
                     qPrintable(QStringLiteral("panel %1 ends at %2, panel %3 begins at %4")
                                    .arg(n).arg(left.right()).arg(n + 1).arg(right.left())));
        }
        // The date panel holds a date, not a cut one.
        QVERIFY(panel(p, "frmIstoriki", 5)->text().size() >= 6);
        // The message panel is cut at the window's edge rather than widening the window.
        QCOMPARE(panel(p, "frmIstoriki", 2)->text(), utf8(message));
        QVERIFY(p.window()->width() < panel(p, "frmIstoriki", 2)->fontMetrics().horizontalAdvance(utf8(message)));
    }

    void theMultiWindowShowsTheKeyStateFirstAndTheMessagesSecond()
    {
        RunningProgram p;
        p.platform().run([&] { p.form().click("cmdMulti"); });
        p.platform().run([&] { p.form("frmMulti").setStatus(2, "Search Results up to Opus Number < 3 > were recorded"); });
        QCoreApplication::processEvents();
        QLabel* caps = panel(p, "frmMulti", 1);
        QLabel* messages = panel(p, "frmMulti", 2);
        QVERIFY(caps && messages);
        QCOMPARE(caps->text(), QStringLiteral("CAPS"));
        QVERIFY2(caps->geometry().right() < messages->geometry().left(),
                 qPrintable(QStringLiteral("CAPS at %1, messages at %2").arg(caps->x()).arg(messages->x())));
        QVERIFY(showsWholeText(caps));
        // The message panel takes the rest of the bar.
        QVERIFY(messages->width() > p.window("frmMulti")->width() / 2);
    }
};

MELODRION_QT_TEST_MAIN(StatusBarQtTest)
#include "status_bar_qt_test.moc"
