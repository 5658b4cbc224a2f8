// What the record window shows on the desktop after each way of arriving at an entry: that entry's
// media icon and, with the panel open, its cover, scaled with its shape kept; and the zoom of the
// View menu, kept between runs.
#include "program_fixture.h"

#include "desktop_settings.h"
#include "form_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>

#include <filesystem>

using namespace melodrion;
using namespace melodrion::qttest;
namespace fs = std::filesystem;

namespace {

const std::string Pictures = MELODRION_FIXTURES "/pictures/";

FormWindow& recordWindow(RunningProgram& p) { return *dynamic_cast<FormWindow*>(p.window()); }

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// Answers input boxes with the texts given, in turn, and message boxes with Cancel or OK.
class Answers {
public:
    explicit Answers(QStringList typed)
        : m_typed(std::move(typed)), m_modal([this](QWidget* box) {
              if (auto* input = qobject_cast<QInputDialog*>(box)) {
                  input->setTextValue(m_typed.isEmpty() ? QString() : m_typed.takeFirst());
                  input->accept();
              } else if (auto* message = qobject_cast<QMessageBox*>(box)) {
                  said << message->text();
                  QAbstractButton* b = message->button(QMessageBox::Cancel);
                  (b ? b : message->buttons().front())->click();
              }
          })
    {
    }
    QStringList said;

private:
    QStringList m_typed;
    ModalAnswers m_modal;
};

} // namespace

class ArrivingQtTest : public QObject {
    Q_OBJECT

private slots:
    // Covers CD-0001 wide, CD-0002 tall, LP-0003 square; the CD and LP icons.
    void everyWayOfArrivingShowsTheEntrysIconAndCover()
    {
        RunningProgram p;
        const fs::path covers = p.driveRoot() / "Program Files" / "Melodrion400" / "Covers";
        fs::create_directories(covers);
        fs::copy_file(Pictures + "wide-600x400.jpg", covers / "CD-0001.jpg");
        fs::copy_file(Pictures + "tall-300x450.jpg", covers / "CD-0002.jpg");
        fs::copy_file(Pictures + "square-400x400.jpg", covers / "LP-0003.jpg");
        fs::copy_file(Pictures + "icon-32x32.jpg", p.dir() / "Cd.jpg");
        fs::copy_file(Pictures + "icon-32x32.jpg", p.dir() / "Lp.jpg");
        p.platform().run([&] { p.form().click("Command10"); }); // IMAGE: the panel opens on entry 1
        const auto shown = [&](const char* box) { return fileName(recordWindow(p).shownPicture(box)); };
        QCOMPARE(shown("Image2"), QStringLiteral("CD-0001.jpg"));

        struct Way {
            const char* name;
            std::function<void()> arrive;
            QStringList typed;
            const char* cover;
            const char* icon;
        };
        const auto click = [&](const char* what) { return [&p, what] { p.platform().run([&] { p.form().click(what); }); }; };
        const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) {
            return [&p, k, m] { QTest::keyClick(p.window(), k, m); };
        };
        const Way ways[] = {
            {"Next", click("cmdNext"), {}, "CD-0002.jpg", "Cd.jpg"},
            {"Last", click("CmdLast"), {}, "LP-0003.jpg", "Lp.jpg"},
            {"First", click("CmdFirst"), {}, "CD-0001.jpg", "Cd.jpg"},
            {"go-to", click("cmdFindcode"), {QStringLiteral("3")}, "LP-0003.jpg", "Lp.jpg"},
            {"Previous key", key(Qt::Key_F1), {}, "CD-0002.jpg", "Cd.jpg"},
            {"find by identity", key(Qt::Key_F5), {QStringLiteral("CD-0001")}, "CD-0001.jpg", "Cd.jpg"},
            {"find by composer", key(Qt::Key_F6), {QStringLiteral("Brahms")}, "LP-0003.jpg", "Lp.jpg"},
            {"seek composer and title", key(Qt::Key_F6, Qt::ControlModifier),
             {QStringLiteral("Beethoven"), QStringLiteral("Symphony")}, "CD-0001.jpg", "Cd.jpg"},
        };
        for (const Way& w : ways) {
            Answers answers(w.typed);
            w.arrive();
            QCoreApplication::processEvents();
            QCOMPARE(p.form().text("txtEpo").substr(0, 7), std::string(w.cover).substr(0, 7));
            QVERIFY2(shown("Image2") == QLatin1String(w.cover),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(w.name), shown("Image2"))));
            QVERIFY2(shown("Image1") == QLatin1String(w.icon),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(w.name), shown("Image1"))));
        }

        // A rebuild of the window (after a back-up or a re-sort the splash builds it anew) shows
        // entry 1 with its icon; the panel starts closed.
        p.platform().run([&] { p.form().click("cmdNext"); });
        p.platform().run([&] {
            p.app().unload(p.form());
            p.app().show(p.app().form("frmSplash"));
        });
        QTRY_VERIFY_WITH_TIMEOUT(p.window() && p.window()->isVisible(), 5000);
        QCOMPARE(shown("Image1"), QStringLiteral("Cd.jpg"));
        QCOMPARE(p.form().width(), 11250);
    }

    // A cover keeps its shape, whole, in the panel and enlarged: 600 x 400 in the panel's 241 x 210
    // box is 241 x 161; in the enlarged window's wide box 673 x 537 it stays 600 x 400, its own
    // pixels; the tall back, 300 x 450, too.
    void aScaledCoverKeepsItsShape()
    {
        RunningProgram p;
        const fs::path covers = p.driveRoot() / "Program Files" / "Melodrion400" / "Covers";
        fs::create_directories(covers);
        fs::copy_file(Pictures + "wide-600x400.jpg", covers / "CD-0001.jpg");
        fs::copy_file(Pictures + "tall-300x450.jpg", covers / "CD-0001B.jpg");
        p.platform().run([&] { p.form().click("Command10"); });
        p.platform().run([&] { p.form().click("Image2"); });
        p.platform().run([&] { p.form().click("Label20"); });
        const auto picture = [&](const std::string& form, const char* box) {
            auto* label = p.widget<QLabel>(box, form);
            return label ? label->pixmap().deviceIndependentSize().toSize() : QSize();
        };
        const auto boxOf = [&](const std::string& form, const char* box) { return p.widget<QLabel>(box, form)->contentsRect().size(); };
        QCOMPARE(boxOf("frmIstoriki", "Image2"), QSize(241, 210) - QSize(2, 2));
        const struct { std::string form; const char* box; double aspect; } cases[] = {
            {"frmIstoriki", "Image2", 1.5}, {"frmCoverImage", "Image1", 1.5}, {"frmBackImage", "Image2", 300.0 / 450.0}};
        for (const auto& c : cases) {
            const QSize shown = picture(c.form, c.box), box = boxOf(c.form, c.box);
            const QString what = QString::fromStdString(c.form) + QLatin1Char('.') + QLatin1String(c.box) +
                                 QStringLiteral(" %1x%2 in %3x%4").arg(shown.width()).arg(shown.height()).arg(box.width()).arg(box.height());
            QVERIFY2(!shown.isEmpty(), qPrintable(what));
            QVERIFY2(std::abs(double(shown.width()) / shown.height() - c.aspect) < 0.02, qPrintable(what));
            QVERIFY2(shown.width() <= box.width() && shown.height() <= box.height(), qPrintable(what)); // whole
            // As large as fits; an enlarged cover no larger than its own pixels.
            const bool enlarged = c.form != "frmIstoriki";
            const QSize pixels = c.aspect > 1 ? QSize(600, 400) : QSize(300, 450);
            QVERIFY2(shown.width() == box.width() || shown.height() == box.height() || (enlarged && shown == pixels),
                     qPrintable(what));
            if (enlarged)
                QVERIFY2(shown.width() <= pixels.width(), qPrintable(what));
        }
    }

    // The View menu zooms the record window; the zoom is kept in the settings file and the next
    // run opens at it.
    void theZoomIsKeptBetweenRuns()
    {
        QFile::remove(DesktopSettings::file());
        int designed = 0;
        {
            RunningProgram p;
            designed = p.window()->width();
            QAction* in = p.window()->menuBar()->findChild<QAction*>(QStringLiteral("zoomIn"));
            QVERIFY(in);
            QVERIFY(in->text().startsWith(QStringLiteral("Zoom &In")));
            in->trigger();
            QCOMPARE(p.window()->width(), qRound(designed * 1.25));
            QTest::keyClick(p.window(), Qt::Key_Plus, Qt::ControlModifier);
            QCOMPARE(p.window()->width(), qRound(designed * 1.5));
            QTest::keyClick(p.window(), Qt::Key_Minus, Qt::ControlModifier);
            QCOMPARE(p.window()->width(), qRound(designed * 1.25));
            // Every control zoomed with the window.
            QCOMPARE(p.widget<QWidget>("cmdNext")->width(), qRound(1290 / 15.0 * 1.25));
        }
        QVERIFY(QFile::exists(DesktopSettings::file()));
        {
            RunningProgram p;
            QCOMPARE(p.window()->width(), qRound(designed * 1.25));
            QTest::keyClick(p.window(), Qt::Key_0, Qt::ControlModifier);
            QCOMPARE(p.window()->width(), designed);
        }
        QCOMPARE(DesktopSettings().zoomPercent(), 100);
    }
};

MELODRION_QT_TEST_MAIN(ArrivingQtTest)
#include "arriving_qt_test.moc"
