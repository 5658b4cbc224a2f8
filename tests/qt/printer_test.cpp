// The desktop printer on a machine without a printer: each ended document lands as a PDF in
// the installation's Printouts folder and the person is told where.
#include "program_fixture.h"

#include "platform/printer.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrinterInfo>

#include <filesystem>
#include <fstream>

using namespace melodrion;
using namespace melodrion::qttest;

namespace {

// Builds the path without creating it, so the folder may not exist until a document has been
// written.
std::filesystem::path printouts(const RunningProgram& p)
{
    return p.driveRoot() / "Program Files" / "Melodrion400" / "Printouts";
}

// Lists finished printouts by their extension; other files in the folder are passed over.
std::vector<std::filesystem::path> pdfs(const RunningProgram& p)
{
    std::vector<std::filesystem::path> out;
    // With an error code the iterator does not throw on a missing folder, and the list stays
    // empty, as a test that expects no file may need.
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(printouts(p), ec))
        if (f.path().extension() == ".pdf")
            out.push_back(f.path());
    // Directory order is unspecified, so sorting keeps the result the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

int pageCount(const std::filesystem::path& pdf)
{
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    return pdfPageObjects(bytes);
}

// Numbers its lines from 1 on every call and leaves the document open, so the caller still has to
// call endDoc. The Greek name is converted from UTF-8 to the program's code page first.
void printLines(Printer& printer, int count)
{
    for (int i = 1; i <= count; ++i)
        printer.printItems({PrintItem::Text("Opus # = "), PrintItem::Number(i), PrintItem::TabTo(40),
                            PrintItem::Text(codepage::fromUtf8("Μίκης Θεοδωράκης"))});
}

} // namespace

// Each test starts its own RunningProgram. A handler for the saved notice has to be in place
// before endDoc, because the notice is modal and holds up the call until its button is clicked.
class PrinterTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before the other slots. With a default printer the document would go to its
    // queue and no PDF would land in the folder.
    void initTestCase()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            MELODRION_QSKIP("a default printer is still reachable; this test is for a machine without one");
    }

    // Pages as drawn; a new page right before the end yields no empty sheet.
    void endedDocumentsLandAsPdf_data()
    {
        // Column names and types must match the QFETCH lines of the test, since they are looked up
        // by name at run time.
        QTest::addColumn<int>("pagesDrawn");
        QTest::addColumn<bool>("newPageBeforeEnd");
        QTest::newRow("one page") << 1 << false;
        QTest::newRow("three pages") << 3 << false;
        // Here newPage is called twice, once between the drawn pages and once after them, yet the
        // PDF must have 2 pages, not 3.
        QTest::newRow("two pages, new page before the end") << 2 << true;
    }
    void endedDocumentsLandAsPdf()
    {
        QFETCH(int, pagesDrawn);
        QFETCH(bool, newPageBeforeEnd);
        RunningProgram p;
        Printer& printer = p.platform().printer();
        printer.setFont("courier", 9);
        printer.setColorMode(true);
        printer.setForeColor({10, 10, 80});
        for (int page = 1; page <= pagesDrawn; ++page) {
            if (page > 1)
                printer.newPage();
            // 1440 twips are 72 points, one inch down the page; the position is set anew for each
            // page.
            printer.setCurrentY(1440);
            printLines(printer, 8);
            // A rule longer than the page is wide is cut, not wrapped onto another line.
            printer.printItems({PrintItem::Text(std::string(250, '-'))});
        }
        if (newPageBeforeEnd)
            printer.newPage();

        QStringList told;
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            told << box->text();
            QCOMPARE(box->icon(), QMessageBox::Information);
            box->button(QMessageBox::Ok)->click();
        });
        printer.endDoc();

        const auto files = pdfs(p);
        QCOMPARE(files.size(), size_t(1));
        QCOMPARE(pageCount(files[0]), pagesDrawn);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(QString::fromStdString(files[0].string())), qPrintable(told[0]));
    }

    // Each document is a file of its own, but only the first is told, with the folder where the
    // later ones go.
    void eachDocumentIsItsOwnFileAndOnlyTheFirstIsTold()
    {
        RunningProgram p;
        Printer& printer = p.platform().printer();
        QStringList told;
        // Stays in force for the whole loop, unlike the single-use whenModal, so an unwanted
        // second notice would be answered and counted.
        ModalAnswers answers([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            told << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        for (int doc = 0; doc < 3; ++doc) {
            printLines(printer, 3);
            printer.endDoc();
        }
        QCOMPARE(told.size(), 1);
        const QString folder = QString::fromStdString(printouts(p).string());
        QVERIFY2(told[0].contains(QStringLiteral("Later printouts go to the same folder")) && told[0].contains(folder),
                 qPrintable(told[0]));
        const auto files = pdfs(p);
        QCOMPARE(files.size(), size_t(3));
        for (const auto& f : files)
            QCOMPARE(pageCount(f), 1);
        // Y starts again at the top of the next document.
        QCOMPARE(printer.currentY(), 0);
    }

    // A multi search of three pages, each printed: three PDF files, one notice.
    void aMultiSearchPrintingEveryPageTellsTheFolderOnce()
    {
        // All twenty entries match the "Bach" typed below; the three pages expected later depend
        // on this number.
        std::vector<Entry> entries;
        for (int i = 1; i <= 20; ++i)
            entries.push_back({"CD " + std::to_string(i), "Bach, Johann Sebastian", "Cantata " + std::to_string(i), "", "", ""});
        RunningProgram p(entries);
        p.platform().run([&] { p.form().click("cmdMulti"); });
        QVERIFY(p.window("frmMulti"));
        QStringList questions, notices;
        // Input boxes are handled first, because the cast to QMessageBox would give null for them.
        ModalAnswers answers([&](QWidget* modal) {
            if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                input->setTextValue(QStringLiteral("Bach"));
                input->accept();
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            // button() returns null when a box has no Yes, which tells the print questions from
            // the plain notices.
            if (box->button(QMessageBox::Yes)) {
                questions << box->text();
                box->button(QMessageBox::Yes)->click();
            } else {
                notices << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        p.platform().run([&] { p.form("frmMulti").click("mnuOno"); });
        // One question a page, each answered Yes, so three questions lead to three files.
        QCOMPARE(questions.size(), 3);
        QCOMPARE(questions.back(), QStringLiteral("Shall I print the Last Opus Numbers?"));
        QCOMPARE(pdfs(p).size(), size_t(3));
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].startsWith(QStringLiteral("No printer is installed.")), qPrintable(notices[0]));
    }

    // newPage alone draws nothing, so endDoc has nothing to save. No handler is set, as no notice
    // is expected.
    void anEmptyDocumentMakesNoFile()
    {
        RunningProgram p;
        Printer& printer = p.platform().printer();
        printer.newPage();
        printer.endDoc();
        QVERIFY(pdfs(p).empty());
    }

    void linesAdvanceY()
    {
        RunningProgram p;
        Printer& printer = p.platform().printer();
        printer.setFont("courier", 9);
        printer.setCurrentY(600);
        printLines(printer, 2);
        // Two lines of a 9-point font, about 10 to 11 points each (20 twips a point).
        QVERIFY(printer.currentY() > 600 + 2 * 9 * 20);
        // From 600, the two lines must end between 960 and 1160; at 10 to 11 points each they end
        // at about 1000 to 1040.
        QVERIFY(printer.currentY() < 600 + 2 * 14 * 20);
        // The lines drawn above make endDoc write a PDF and show its notice, which has to be
        // clicked away for the test to finish.
        whenModal([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click(); });
        printer.endDoc();
    }
};

MELODRION_QT_NO_PRINTER_TEST_MAIN(PrinterTest)
#include "printer_test.moc"
