// The multi window's drawing area on the desktop: a listed entry's lines are painted over the
// window's client area and a clearing removes them.
#include "program_fixture.h"

#include "multi/frm_multi.h"
#include "platform/platform.h"

#include <QImage>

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
            multi.CurrentNo = 3;
            multi.ShowCR();
        });
        auto* area = p.widget<QWidget>("drawingArea", "frmMulti");
        QVERIFY(area);
        QVERIFY(inkedPixels(area) > 100);
        p.platform().run([&] { multi.drawing().clear(); });
        QCOMPARE(inkedPixels(area), 0);
    }
};

MELODRION_QT_TEST_MAIN(MultiDrawingQtTest)
#include "multi_drawing_qt_test.moc"
