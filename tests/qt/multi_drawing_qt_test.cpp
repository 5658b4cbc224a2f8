// The multi window's drawing area on the desktop: a listed entry's lines are painted over the
// window's client area and a clearing removes them; a full page of long entries fits the window
// as it opens, and the window may be made larger.
#include "program_fixture.h"

#include "multi/frm_multi.h"
#include "platform/platform.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

using namespace melodrion;
using namespace melodrion::qttest;

namespace {

// Pixels of the drawing widget that are not the window's background.
int inkedPixels(QWidget* area)
{
    const QImage image = area->parentWidget()->grab().toImage();
    const QColor background(255, 255, 192);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) != background;
    return n;
}

// Whether any pixel of the rectangle differs from the background.
bool inked(const QImage& image, const QRect& r)
{
    const QColor background(255, 255, 192);
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            if (image.pixelColor(x, y) != background)
                return true;
    return false;
}

// Eight entries whose every field is filled to its width, Greek letters among them.
std::vector<Entry> longEntries()
{
    const auto filled = [](std::string start, std::size_t width) {
        return start + std::string(width - codepage::fromUtf8(start).size(), 'W');
    };
    std::vector<Entry> entries;
    for (int i = 1; i <= 8; ++i)
        entries.push_back({filled("CD " + std::to_string(i), 45), filled("Μίκης Θεοδωράκης ", 45),
                           filled("Symphony ", 60), filled("Wiener ", 75), filled("Γρηγόρης ", 115),
                           filled("Cover ", 115)});
    return entries;
}

} // namespace

class MultiDrawingQtTest : public QObject {
    Q_OBJECT

private slots:
    void aListedEntryIsPaintedAndClearingRemovesIt()
    {
        RunningProgram p;
        p.platform().run([&] { p.form().click("cmdMulti"); });
        auto& multi = dynamic_cast<FrmMulti&>(p.form("frmMulti"));
        QVERIFY(p.window("frmMulti"));
        p.platform().run([&] {
            multi.cursor().CurrentNo = 3;
            multi.ShowCR();
        });
        auto* area = p.widget<QWidget>("drawingArea", "frmMulti");
        QVERIFY(area);
        QVERIFY(inkedPixels(area) > 100);
        p.platform().run([&] { multi.drawing().clear(); });
        QCOMPARE(inkedPixels(area), 0);
    }

    // At the opening size, all forty lines of a full page are in view, and every line's text as
    // far as column 160 (identity, composer and title), "Opus No = 999999" at column 120 included,
    // in a font of at least 7 points.
    void aFullPageOfLongEntriesIsInViewAtTheOpeningSize()
    {
        RunningProgram p(longEntries());
        p.platform().run([&] { p.form().click("cmdMulti"); });
        auto& multi = dynamic_cast<FrmMulti&>(p.form("frmMulti"));
        p.platform().run([&] {
            for (int n = 1; n <= 8; ++n) {
                multi.cursor().CurrentNo = n;
                multi.ShowCR();
            }
        });
        auto* scroll = p.widget<QScrollArea>("drawingScroll", "frmMulti");
        auto* area = p.widget<QWidget>("drawingArea", "frmMulti");
        QVERIFY(scroll && area);
        QCoreApplication::processEvents();
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());

        const QSize view = scroll->viewport()->size();
        const QFontMetricsF fm(area->font());
        const int pitch = area->property("linePitch").toInt();
        const int margin = area->property("leftMargin").toInt();
        QVERIFY2(QFontInfo(area->font()).pixelSize() * 72.0 / 96.0 >= 7.0,
                 qPrintable(QString::number(QFontInfo(area->font()).pixelSize())));
        QVERIFY(fm.height() <= pitch);
        QVERIFY2(40 * pitch <= view.height(), qPrintable(QStringLiteral("%1 lines of %2 in %3").arg(40).arg(pitch).arg(view.height())));
        QVERIFY2(margin + fm.horizontalAdvance(QString(119, QLatin1Char(' ')) + QStringLiteral("Opus No = 999999")) <= view.width(),
                 qPrintable(QString::number(view.width())));
        QVERIFY(margin + fm.horizontalAdvance(QString(160, QLatin1Char('W'))) <= view.width());

        // What is drawn: the last title column of each first line, each entry's number at column
        // 120, and the closing rule on the fortieth line.
        const QImage image = scroll->viewport()->grab().toImage();
        const qreal column = fm.horizontalAdvance(QLatin1Char('W'));
        const auto cell = [&](int line, int firstColumn, int columns) {
            return QRect(margin + static_cast<int>(column * (firstColumn - 1)), line * pitch,
                         static_cast<int>(column * columns), pitch);
        };
        for (int entry = 0; entry < 8; ++entry) {
            QVERIFY2(inked(image, cell(entry * 5, 151, 10)), qPrintable(QStringLiteral("title of entry %1").arg(entry + 1)));
            QVERIFY2(inked(image, cell(entry * 5 + 3, 120, 12)), qPrintable(QStringLiteral("number of entry %1").arg(entry + 1)));
        }
        // (a rule's stroke lies below the line's baseline, at the foot of its line)
        QVERIFY(inked(image, QRect(margin, 39 * pitch, 100, view.height() - 39 * pitch)));
    }

    // The window opens at its size but may be made larger, and the drawing grows with it; made
    // smaller, the drawing scrolls.
    void theWindowIsSizableAndTheDrawingScrolls()
    {
        RunningProgram p(longEntries());
        p.platform().run([&] { p.form().click("cmdMulti"); });
        auto& multi = dynamic_cast<FrmMulti&>(p.form("frmMulti"));
        QMainWindow* window = p.window("frmMulti");
        QVERIFY(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window->minimumSize() != window->maximumSize());
        p.platform().run([&] {
            for (int n = 1; n <= 8; ++n) {
                multi.cursor().CurrentNo = n;
                multi.ShowCR();
            }
        });
        auto* scroll = p.widget<QScrollArea>("drawingScroll", "frmMulti");
        const QSize opening = scroll->viewport()->size();
        window->resize(window->width() + 300, window->height() + 200);
        QCoreApplication::processEvents();
        QCOMPARE(scroll->viewport()->width(), opening.width() + 300);
        QCOMPARE(scroll->viewport()->height(), opening.height() + 200);
        window->resize(window->width() - 600, window->height() - 400);
        QCoreApplication::processEvents();
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }
};

MELODRION_QT_TEST_MAIN(MultiDrawingQtTest)
#include "multi_drawing_qt_test.moc"
