// TO PRINT and PRINT through the desktop printer on a machine without a printer: the selected
// entries come out as a PDF of eight entries a page in the Printouts folder.
#include "program_fixture.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPrinterInfo>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace melodrion;
using namespace melodrion::qttest;

class PrintSelectionQtTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            MELODRION_QSKIP("a default printer is still reachable; this test is for a machine without one");
    }

    void nineSelectedEntriesMakeTwoPages()
    {
        std::vector<Entry> entries;
        for (int i = 1; i <= 9; ++i)
            entries.push_back({"CD 10" + std::to_string(i) + " DG", "Μίκης Θεοδωράκης", "Άξιον Εστί",
                               "Berliner Philharmoniker", "Grigoris Bithikotsis", "Deutsche Grammophon"});
        RunningProgram p(entries);
        Form& w = p.form();
        for (int i = 1; i <= 9; ++i) {
            w.click("cmdPrint");
            if (i < 9)
                w.click("cmdNext");
        }
        QStringList told;
        // PRINT ends the document (the PDF's path is told), then says the entries are printing.
        std::function<void(QWidget*)> answer = [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            told << box->text();
            box->button(QMessageBox::Ok)->click();
            if (told.size() < 2)
                whenModal(answer);
        };
        whenModal(answer);
        w.click("cmdEndPrint");

        QCOMPARE(told.size(), 2);
        QVERIFY2(told[1].startsWith("Opus Number(s) you have selected by clicking"), qPrintable(told[1]));
        const auto folder = p.driveRoot() / "Program Files" / "Melodrion400" / "Printouts";
        std::vector<std::filesystem::path> pdfs;
        for (const auto& f : std::filesystem::directory_iterator(folder))
            pdfs.push_back(f.path());
        QCOMPARE(pdfs.size(), size_t(1));
        QVERIFY2(told[0].contains(QString::fromStdString(pdfs[0].string())), qPrintable(told[0]));
        std::ifstream in(pdfs[0], std::ios::binary);
        QCOMPARE(pdfPageObjects(std::string(std::istreambuf_iterator<char>(in), {})), 2);
        // Kept for a look by eye when asked for.
        if (const char* keep = std::getenv("MELODRION_KEEP_PRINTOUT"))
            std::filesystem::copy_file(pdfs[0], keep, std::filesystem::copy_options::overwrite_existing);
    }
};

MELODRION_QT_NO_PRINTER_TEST_MAIN(PrintSelectionQtTest)

#include "print_selection_qt_test.moc"
