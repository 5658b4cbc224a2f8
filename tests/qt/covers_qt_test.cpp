// The cover panel on real widgets: IMAGE widens the window until the panel shows, and a click on
// the panel's caption line puts the cover itself on the clipboard. The enlarged covers open with
// their pictures whole inside the window, the back cover a step from the front one.
#include "form_window.h"
#include "framework/paths.h"
#include "program.h"
#include "qt_platform.h"
#include "storage/catalog_record.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace melodrion;

// Drives the whole program against a throwaway catalogue of one record with a front and a back
// cover, and checks window geometry, the clipboard and the enlarged pictures. Qt Test calls init
// before each test slot and cleanup after it, so no test sees a window, a size or a file left by
// another. The tests reach controls by their names through recordWindow and send real mouse
// clicks. Each starts with the window narrow and must click Command10 before it can use the cover
// panel.
class CoversQtTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void imageWidensTheWindowToShowThePanel();
    void theCaptionLineCopiesTheRealPicture();
    void theEnlargedCoversAreWholeAndTheBackStepsFromTheFront();

private:
    FormWindow& recordWindow();
    // Answers the next message box with its default button and returns its text.
    void answerNextMessage(QString* text);

    // Declared in order of dependence: the application is built on the platform, and both work
    // inside the folder. Members are destroyed in reverse order, so the folder goes last even if
    // cleanup has not reset them.
    std::unique_ptr<QTemporaryDir> m_dir;
    fs::path m_oldCwd;
    std::unique_ptr<QtPlatform> m_platform;
    std::unique_ptr<Application> m_app;
};

void CoversQtTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const fs::path dir = m_dir->path().toStdString();
    for (const auto& f : fs::directory_iterator(MELODRION_FIXTURES "/lists"))
        fs::copy_file(f.path(), dir / f.path().filename(), fs::copy_options::overwrite_existing);
    CatalogRecord r;
    r.store(Field::Identity, "CD 1111 Decca");
    // Binary mode keeps the record at exactly RecordLength bytes. The temporary stream closes at
    // the end of the statement, so the file is complete before the program starts.
    std::ofstream(dir / "Melodrion.dat", std::ios::binary).write(r.bytes(), RecordLength);
    const fs::path covers = dir / "drive_c" / "Program Files" / "Melodrion400" / "Covers";
    fs::create_directories(covers);
    // The file names carry the start of the record's identity, "CD 1111", without "Decca"; the
    // added B marks the back cover.
    fs::copy_file(MELODRION_FIXTURES "/pictures/wide-600x400.jpg", covers / "CD 1111.jpg");
    fs::copy_file(MELODRION_FIXTURES "/pictures/tall-300x450.jpg", covers / "CD 1111B.jpg");

    // The path maps name only drive_c, so the working directory is what leads the program to the
    // lists and the record file. The old one is kept for cleanup to restore.
    m_oldCwd = fs::current_path();
    fs::current_path(dir);
    m_platform = std::make_unique<QtPlatform>(PathMap(dir / "drive_c"));
    m_app = makeProgram(*m_platform, PathMap(dir / "drive_c"));
    m_platform->run([&] { startProgram(*m_app); });
    QVERIFY(m_platform->window("frmIstoriki"));
    QVERIFY(QTest::qWaitForWindowExposed(m_platform->window("frmIstoriki")));
}

void CoversQtTest::cleanup()
{
    // The application holds on to the platform it was made with, so it goes first. The working
    // directory is moved out of the temporary folder before that folder is deleted.
    m_app.reset();
    m_platform.reset();
    fs::current_path(m_oldCwd);
    m_dir.reset();
}

FormWindow& CoversQtTest::recordWindow() { return *dynamic_cast<FormWindow*>(m_platform->window("frmIstoriki")); }

void CoversQtTest::answerNextMessage(QString* text)
{
    // Must be called before the click that raises the message, because the box's own event loop is
    // what runs this timer while the click is still waiting. If no message box is active yet, it
    // arms itself again and keeps looking. The string must outlive the wait.
    QTimer::singleShot(0, this, [this, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            answerNextMessage(text);
            return;
        }
        *text = box->text();
        box->defaultButton()->click();
    });
}

void CoversQtTest::imageWidensTheWindowToShowThePanel()
{
    FormWindow& w = recordWindow();
    QWidget* cover = w.widget("Image2");
    QVERIFY(cover);
    const int narrow = w.width();
    // Visible columns run from 0 to narrow - 1, so a panel starting exactly at narrow is already
    // wholly out of sight.
    QVERIFY2(cover->mapTo(&w, QPoint(0, 0)).x() >= narrow, "the panel lies beyond the narrow window");

    QTest::mouseClick(w.widget("Command10"), Qt::LeftButton);
    // The resize may arrive after the click returns, so this keeps processing events until the
    // width changes or the wait times out.
    QTRY_VERIFY(w.width() > narrow);
    const QRect panel(cover->mapTo(&w, QPoint(0, 0)), cover->size());
    QVERIFY2(w.rect().contains(panel), "the whole cover box is inside the widened window");
    QVERIFY(cover->isVisible());
    QCOMPARE(cover->size(), QSize(241, 210)); // the wide picture's box, in pixels
    QCOMPARE(qobject_cast<QPushButton*>(w.widget("Command10"))->text(), QStringLiteral("TEXT"));

    QTest::mouseClick(w.widget("Command10"), Qt::LeftButton);
    // The same button folds the panel away again. Ten pixels of slack are allowed: from a narrow
    // width of 500, anything up to 509 passes.
    QTRY_VERIFY(w.width() < narrow + 10);
}

void CoversQtTest::theCaptionLineCopiesTheRealPicture()
{
    FormWindow& w = recordWindow();
    QTest::mouseClick(w.widget("Command10"), Qt::LeftButton);
    // Emptied first, so an image found later can only come from this click.
    QApplication::clipboard()->clear();

    QString said;
    answerNextMessage(&said);
    QTest::mouseClick(w.widget("Label19"), Qt::LeftButton);
    QCOMPARE(said, QStringLiteral("This Cover Image was copied to the Clipboard"));

    const QImage copied = QApplication::clipboard()->image();
    // The file's own 600x400, not the 241x210 of the panel's box, shows that the copy is not the
    // scaled picture.
    QCOMPARE(copied.size(), QSize(600, 400));
    const QColor middle = copied.pixelColor(300, 200);
    QVERIFY2(middle.red() > 200 && middle.green() < 60 && middle.blue() < 60, "the picture is the red cover");
}

void CoversQtTest::theEnlargedCoversAreWholeAndTheBackStepsFromTheFront()
{
    FormWindow& w = recordWindow();
    QTest::mouseClick(w.widget("Command10"), Qt::LeftButton);
    QTest::mouseClick(w.widget("Image2"), Qt::LeftButton);
    QTest::mouseClick(w.widget("Label20"), Qt::LeftButton);
    auto* front = dynamic_cast<FormWindow*>(m_platform->window("frmCoverImage"));
    auto* back = dynamic_cast<FormWindow*>(m_platform->window("frmBackImage"));
    QVERIFY(front && back);
    QVERIFY(front->isVisible() && back->isVisible());

    // Every control of the window definition, shown or not, lies inside the client area.
    for (FormWindow* cover : {front, back}) {
        QWidget* client = cover->centralWidget();
        for (const char* name : {"Image1", "Image2", "Command1", "Command2"}) {
            QWidget* c = cover->widget(name);
            QVERIFY(c);
            // A control's geometry is in its parent's coordinates, so this comparison holds for
            // direct children of the central widget.
            QVERIFY2(client->rect().contains(c->geometry()),
                     qPrintable(QStringLiteral("%1 of %2 at %3,%4 %5x%6 in %7x%8")
                                    .arg(name, cover->objectName())
                                    .arg(c->x()).arg(c->y()).arg(c->width()).arg(c->height())
                                    .arg(client->width()).arg(client->height())));
        }
    }
    // The tall back picture fills its box to the window's lower edge.
    QCOMPARE(back->widget("Image2")->geometry().bottom(), back->centralWidget()->rect().bottom());
    // Each picture at most at its own pixels (600x400 and 300x450 fit their boxes as they are),
    // centred across the window.
    const struct { FormWindow* window; const char* box; QSize pixels; } shown[] = {
        {front, "Image1", {600, 400}}, {back, "Image2", {300, 450}}};
    for (const auto& s : shown) {
        auto* label = qobject_cast<QLabel*>(s.window->widget(s.box));
        QVERIFY(label);
        // Measured in device-independent pixels, so a high-density screen gives the same numbers.
        QCOMPARE(label->pixmap().deviceIndependentSize().toSize(), s.pixels);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        // The picture is centred in its label, so the label's middle stands for the picture's
        // middle.
        const int centre = label->mapTo(s.window->centralWidget(), label->rect().center()).x();
        QVERIFY2(std::abs(centre - s.window->centralWidget()->width() / 2) <= 8, qPrintable(QString::number(centre)));
    }

    // The front cover stands centred; the back cover one step down and right of it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint off = front->frameGeometry().center() - screen.center();
    // The sum of both offsets may be at most 2, which leaves room for integer rounding: 1,1 passes
    // and 2,1 fails.
    QVERIFY2(off.manhattanLength() <= 2, qPrintable(QStringLiteral("%1, %2 off centre").arg(off.x()).arg(off.y())));
    const QPoint step = back->pos() - front->pos();
    // The step must be equal both ways: 20,20 passes, 20,19 fails.
    QVERIFY2(step.x() > 0 && step.x() == step.y(), qPrintable(QStringLiteral("%1, %2").arg(step.x()).arg(step.y())));
}

QTEST_MAIN(CoversQtTest)
#include "covers_qt_test.moc"
