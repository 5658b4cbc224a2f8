// The windows on the screens people have: run once on a 1024x768 screen, once on 1366x768 and once
// on 1600x1200 at the desktop scale factor 2 (see CMakeLists.txt). Every window stays inside the
// screen's available area as EXPAND and the cover panel grow it, boxes stand over their window,
// the multi window shows a whole page of the largest entries where the screen holds one (and
// scrolls it while the page's question waits where it does not), and at scale 2 everything is
// twice the size with its pictures drawn from their own pixels.
#include "program_fixture.h"

#include "form_window.h"
#include "multi/frm_multi.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>

#include <filesystem>

using namespace melodrion;
using namespace melodrion::qttest;

namespace {

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QString where(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The window's frame lies inside the screen's available area.
#define QVERIFY_ON_SCREEN(window)                                                                                      \
    QVERIFY2(available().contains((window)->frameGeometry()),                                                         \
             qPrintable(where((window)->frameGeometry()) + QStringLiteral(" outside ") + where(available())))

// Eight entries of the largest shape the record window gives an entry: every field full, the
// soloists over the three lines their box shows.
std::vector<Entry> largestEntries()
{
    std::vector<Entry> entries;
    for (int i = 1; i <= 8; ++i)
        entries.push_back({"CD " + std::to_string(1000 + i) + " Deutsche Grammophon Gesellschaft",
                           "Beethoven, Ludwig van (1770-1827)", "Symphony No. 9 in D minor, Op. 125 'Choral'",
                           "Wiener Philharmoniker / Karl Boehm", "Gwyneth Jones\r\nTatiana Troyanos\r\nJess Thomas",
                           "Cover: Caspar David Friedrich, Wanderer above the Sea of Fog"});
    return entries;
}

bool scaled() { return qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2"); }

} // namespace

class ScreensQtTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY2(!available().isEmpty(), "no screen"); }

    // EXPAND and the cover panel grow the record window within the screen, moving it up and
    // left; its lower rows and status bar stay in reach.
    void expandAndThePanelGrowTheWindowWithinTheScreen()
    {
        RunningProgram p;
        const auto covers = p.driveRoot() / "Program Files" / "Melodrion400" / "Covers";
        std::filesystem::create_directories(covers);
        std::filesystem::copy_file(MELODRION_FIXTURES "/pictures/tall-300x450.jpg", covers / "CD-0001.jpg");
        QMainWindow* w = p.window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY_ON_SCREEN(w);
        // Put where a person may have left it: low and to the right.
        w->move(available().right() - w->frameGeometry().width() + 1, available().bottom() - w->frameGeometry().height() + 1);
        QCoreApplication::processEvents();
        p.platform().run([&] { p.form().click("Command5"); }); // EXPAND
        QCoreApplication::processEvents();
        QCOMPARE(p.form().height(), 9200);
        QVERIFY_ON_SCREEN(w);
        QVERIFY(w->statusBar()->isVisible());
        // The expanded view's lower rows are inside the window and so on the screen.
        for (const char* name : {"cmdPaste", "cmdNew", "Combo9"}) {
            QWidget* c = p.widget<QWidget>(name);
            const QRect global(c->mapToGlobal(QPoint(0, 0)), c->size());
            QVERIFY2(available().contains(global), qPrintable(QLatin1String(name) + QLatin1Char(' ') + where(global)));
        }
        p.platform().run([&] { p.form().click("Command10"); }); // IMAGE
        QCoreApplication::processEvents();
        QCOMPARE(p.form().width(), 15000);
        QVERIFY_ON_SCREEN(w);
        QWidget* cover = p.widget<QWidget>("Image2");
        const QRect global(cover->mapToGlobal(QPoint(0, 0)), cover->size());
        QVERIFY2(available().contains(global), qPrintable(where(global)));
        QVERIFY2(w->centralWidget()->rect().contains(cover->geometry()), qPrintable(where(cover->geometry())));
    }

    // With the cover panel open, collapsed and expanded, the record window stays inside the screen
    // at every zoom step, from wherever it was left.
    void theCoverPanelStaysOnScreenAtEveryZoomStep()
    {
        RunningProgram p;
        const auto covers = p.driveRoot() / "Program Files" / "Melodrion400" / "Covers";
        std::filesystem::create_directories(covers);
        std::filesystem::copy_file(MELODRION_FIXTURES "/pictures/tall-300x450.jpg", covers / "CD-0001.jpg");
        p.platform().stepZoom(0);
        const auto reset = qScopeGuard([&] { p.platform().stepZoom(0); });
        QMainWindow* w = p.window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->move(available().right() - w->frameGeometry().width() + 1, available().bottom() - w->frameGeometry().height() + 1);
        QCoreApplication::processEvents();
        p.platform().run([&] { p.form().click("Command10"); }); // IMAGE
        QCoreApplication::processEvents();
        QCOMPARE(p.form().width(), 15000);
        for (const char* view : {"collapsed", "expanded"}) {
            if (std::string(view) == "expanded")
                p.platform().run([&] { p.form().click("Command5"); }); // EXPAND
            for (int step = 0; step < 5; ++step) {
                p.platform().stepZoom(step == 0 ? 0 : +1);
                QCoreApplication::processEvents();
                const QString context = QStringLiteral("%1 at zoom %2: %3 outside %4")
                                            .arg(QLatin1String(view)).arg(p.platform().zoom())
                                            .arg(where(w->frameGeometry()), where(available()));
                QVERIFY2(available().contains(w->frameGeometry()), qPrintable(context));
            }
        }
    }

    // Message boxes, input boxes and the about box stand centred over the window they belong to.
    void boxesStandCentredOverTheirWindow()
    {
        RunningProgram p;
        QMainWindow* w = p.window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->move(available().topLeft() + QPoint(20, 30));
        QCoreApplication::processEvents();
        QStringList off;
        {
            ModalAnswers answer([&](QWidget* box) {
                const QPoint d = box->frameGeometry().center() - w->frameGeometry().center();
                if (d.manhattanLength() > 6 || !available().contains(box->frameGeometry()))
                    off << box->windowTitle() + QLatin1Char(' ') + where(box->frameGeometry());
                if (auto* message = qobject_cast<QMessageBox*>(box))
                    message->button(QMessageBox::Ok) ? message->button(QMessageBox::Ok)->click() : message->reject();
                else
                    qobject_cast<QDialog*>(box)->reject();
            });
            p.platform().run([&] { p.platform().showMessage("Opus Number 9 was Not Found", MsgButtons::OK, MsgIcon::Information, "Melodrion 5.0x64", false); });
            p.platform().run([&] { p.platform().askText("Find Melodrion Number:", "Melodrion 5.0x64: Find Melodrion Number"); });
        }
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QLatin1Char('\n'))));
        p.platform().run([&] { p.form().click("mnuAbout1"); });
        QMainWindow* about = p.window("frmAbout");
        QVERIFY(about && QTest::qWaitForWindowExposed(about));
        const QPoint d = about->frameGeometry().center() - w->frameGeometry().center();
        QVERIFY2(d.manhattanLength() <= 6, qPrintable(where(about->frameGeometry())));
        QVERIFY_ON_SCREEN(about);
    }

    // A page of eight of the largest entries: on a screen of 768 lines or more every "Opus No ="
    // is in view when the page's question comes; on a smaller one the page scrolls from the
    // question's keys.
    void aWholePageOfTheLargestEntries()
    {
        RunningProgram p(largestEntries());
        p.platform().run([&] { p.form().click("cmdMulti"); });
        QMainWindow* w = p.window("frmMulti");
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        QVERIFY_ON_SCREEN(w);
        auto& multi = dynamic_cast<FrmMulti&>(p.form("frmMulti"));
        p.platform().run([&] {
            for (int n = 1; n <= 8; ++n) {
                multi.cursor().CurrentNo = n;
                multi.ShowCR();
            }
        });
        QCoreApplication::processEvents();
        QVERIFY_ON_SCREEN(w);
        auto* scroll = p.widget<QScrollArea>("drawingScroll", "frmMulti");
        QWidget* area = p.widget<QWidget>("drawingArea", "frmMulti");
        QVERIFY(scroll && area);
        const int lines = 8 * 7;
        const int pitch = area->property("linePitch").toInt();
        const bool roomy = available().height() >= 740;
        if (roomy) {
            QVERIFY2(scroll->viewport()->height() >= lines * pitch,
                     qPrintable(QStringLiteral("%1 lines of %2 in %3").arg(lines).arg(pitch).arg(scroll->viewport()->height())));
            QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        }
        // While the question waits, its keys scroll the page.
        QScrollBar* bar = scroll->verticalScrollBar();
        bar->setValue(0);
        int atEnd = -1;
        {
            ModalAnswers answer([&](QWidget* box) {
                QTest::keyClick(box, Qt::Key_End);
                atEnd = bar->value();
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Cancel)->click();
            });
            p.platform().run([&] { p.platform().showMessage("Shall I print these Opus Numbers?", MsgButtons::YesNoCancel, MsgIcon::Question, "Melodrion 5.0x64", false); });
        }
        QCOMPARE(atEnd, bar->maximum());
        // On a smaller screen the window zooms out to hold the page, or the page scrolls.
        if (!roomy)
            QVERIFY(bar->maximum() > 0 || scroll->viewport()->height() >= lines * area->property("linePitch").toInt());
    }

    // At every zoom step a page of eight of the largest entries is whole in view when its question
    // comes: the multi window is drawn at the largest zoom (up to the user's) at which the screen
    // holds the page. Where even the least zoom cannot (a small screen at scale 2), the question's
    // keys and its own scroll bar reach the page's last line.
    void aWholePageAtEveryZoomStep()
    {
        RunningProgram p(largestEntries());
        p.platform().stepZoom(0);
        // The zoom is kept between runs: whatever happens here, the next case starts at 100.
        const auto reset = qScopeGuard([&] { p.platform().stepZoom(0); });
        p.platform().run([&] { p.form().click("cmdMulti"); });
        auto* w = dynamic_cast<FormWindow*>(p.window("frmMulti"));
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        auto& multi = dynamic_cast<FrmMulti&>(p.form("frmMulti"));
        p.platform().run([&] {
            for (int n = 1; n <= 8; ++n) {
                multi.cursor().CurrentNo = n;
                multi.ShowCR();
            }
        });
        auto* scroll = p.widget<QScrollArea>("drawingScroll", "frmMulti");
        QWidget* area = p.widget<QWidget>("drawingArea", "frmMulti");
        QVERIFY(scroll && area);
        const double least = std::max(0.5, 1.0 / w->devicePixelRatioF());
        QStringList seen;
        for (int step = 0; step < 5; ++step) {
            if (step > 0)
                p.platform().stepZoom(+1);
            QCoreApplication::processEvents();
            const double zoom = p.platform().zoom();
            const int pitch = area->property("linePitch").toInt();
            const bool whole = scroll->viewport()->width() >= area->minimumWidth() &&
                               scroll->viewport()->height() >= 8 * 7 * pitch;
            seen << QStringLiteral("win %1 client %2 menu %3 status %4 ").arg(w->height()).arg(w->centralWidget()->height()).arg(w->menuBar()->height()).arg(w->statusBar()->height()) + QStringLiteral("zoom %1: drawn at %2, view %3x%4, page %5x%6")
                        .arg(zoom).arg(w->zoom()).arg(scroll->viewport()->width()).arg(scroll->viewport()->height())
                        .arg(area->minimumWidth()).arg(8 * 7 * pitch);
            QVERIFY_ON_SCREEN(w);
            QVERIFY2(w->zoom() <= zoom + 1e-9, qPrintable(seen.last()));
            if (whole) {
                // The question hides none of the "Opus No" column, the right of the page's lines.
                QRect box, keys;
                {
                    ModalAnswers answer([&](QWidget* shown) {
                        box = shown->frameGeometry();
                        const QPoint top = area->mapToGlobal(QPoint(area->minimumWidth() * 3 / 4, 0));
                        keys = QRect(top, QSize(area->minimumWidth() / 4, area->minimumHeight()));
                        qobject_cast<QMessageBox*>(shown)->button(QMessageBox::Cancel)->click();
                    });
                    p.platform().run([&] { p.platform().showMessage("Shall I print these Opus Numbers?", MsgButtons::YesNoCancel, MsgIcon::Question, "Melodrion 5.0x64", false); });
                }
                QVERIFY2(!box.intersects(keys), qPrintable(where(box) + QStringLiteral(" over ") + where(keys)));
                continue;
            }
            // Only at the least zoom may the page be larger than its view; then it scrolls from
            // the question, by its keys and by the box's scroll bar.
            QVERIFY2(w->zoom() <= least + 1e-9, qPrintable(seen.join(QLatin1Char('\n'))));
            QScrollBar* bar = scroll->verticalScrollBar();
            bar->setValue(0);
            int atEnd = -1, boxBar = -1;
            {
                ModalAnswers answer([&](QWidget* box) {
                    QTest::keyClick(box, Qt::Key_End);
                    atEnd = bar->value();
                    if (auto* own = box->findChild<QScrollBar*>(QStringLiteral("pageScroll"))) {
                        own->setValue(0);
                        boxBar = bar->value();
                    }
                    qobject_cast<QMessageBox*>(box)->button(QMessageBox::Cancel)->click();
                });
                p.platform().run([&] { p.platform().showMessage("Shall I print these Opus Numbers?", MsgButtons::YesNoCancel, MsgIcon::Question, "Melodrion 5.0x64", false); });
            }
            QCOMPARE(atEnd, bar->maximum());
            QCOMPARE(boxBar, 0);
        }
        qInfo("%s", qPrintable(seen.join(QLatin1Char('\n'))));
    }

    // At the desktop's scale factor 2 the windows are twice their size in the screen's pixels,
    // their texts whole, and the pictures drawn from their files' own pixels (not a small picture
    // blown up); at 1, one pixel each.
    void theWindowsFollowTheScaleFactor()
    {
        const qreal scale = scaled() ? 2.0 : 1.0;
        RunningProgram p;
        std::filesystem::copy_file(MELODRION_FIXTURES "/pictures/icon-32x32.jpg", p.dir() / "Cd.jpg");
        p.platform().run([&] { p.form().click("cmdNext"); }); // CD-0002: the CD icon
        QMainWindow* w = p.window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->devicePixelRatioF(), scale);
        QCOMPARE(w->width(), 744); // its designed size, in the desktop's pixels, at zoom 1
        auto* icon = p.widget<QLabel>("Image1");
        QVERIFY(icon);
        const QPixmap pic = icon->pixmap();
        QVERIFY(!pic.isNull());
        QCOMPARE(pic.devicePixelRatio(), scale);
        QCOMPARE(pic.deviceIndependentSize().toSize() * scale, pic.size());
        // Every caption is whole inside its control.
        for (const char* name : {"cmdFindISBN", "cmdMulti", "cmdPrevious", "Command5", "cmdPaste"}) {
            QWidget* c = p.widget<QWidget>(name);
            QVERIFY2(c->sizeHint().width() <= c->width() + 2, name);
        }
        QVERIFY_ON_SCREEN(w);
    }
};

MELODRION_QT_TEST_MAIN(ScreensQtTest)
#include "screens_qt_test.moc"
