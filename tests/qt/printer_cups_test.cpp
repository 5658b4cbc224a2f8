// The desktop printer through a real print server: test.sh starts one with a virtual PDF
// printer as the default and names the folder its output lands in (MELODRION_CUPS_PDF_DIR).
#include "program_fixture.h"

#include "platform/printer.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPrinterInfo>

#include <filesystem>
#include <fstream>
#include <set>

using namespace melodrion;
using namespace melodrion::qttest;

namespace {

std::set<std::filesystem::path> pdfsIn(const std::filesystem::path& dir)
{
    std::set<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(dir, ec))
        if (f.path().extension() == ".pdf")
            out.insert(f.path());
    return out;
}

std::string bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Page objects of a finished PDF (its trailer written), or -1 while it is still being written.
int finishedPageCount(const std::filesystem::path& pdf)
{
    const std::string bytes = bytesOf(pdf);
    if (bytes.find("%%EOF") == std::string::npos)
        return -1;
    return pdfPageObjects(bytes);
}

} // namespace

class PrinterCupsTest : public QObject {
    Q_OBJECT

private slots:
    void aDocumentComesOutOfTheQueue()
    {
        const QString out = qEnvironmentVariable("MELODRION_CUPS_PDF_DIR");
        if (out.isEmpty() || QPrinterInfo::defaultPrinter().isNull())
            QSKIP("no print server with a default PDF printer (test.sh starts one)");
        const std::filesystem::path outDir = out.toStdString();
        const auto before = pdfsIn(outDir);

        RunningProgram p;
        Printer& printer = p.platform().printer();
        bool told = false;
        whenModal([&](QWidget* modal) {
            told = true;
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
        printer.setFont("courier", 9);
        for (int page = 1; page <= 2; ++page) {
            if (page > 1)
                printer.newPage();
            for (int line = 1; line <= 5; ++line)
                printer.printItems({PrintItem::Text("Opus # = "), PrintItem::Number(line)});
        }
        printer.newPage();
        printer.endDoc();
        QCoreApplication::processEvents();
        QVERIFY2(!told, "a printed document is not saved as a file");

        // The queue works on its own time; what counts is the document that comes out (named
        // after the program's document).
        std::filesystem::path made;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const auto& f : pdfsIn(outDir))
                    if (!before.count(f) && f.filename().string().find("Melodrion") != std::string::npos &&
                        finishedPageCount(f) >= 0) {
                        made = f;
                        return true;
                    }
                return false;
            }(),
            60000);
        QCOMPARE(finishedPageCount(made), 2);
        std::filesystem::remove(made);
    }
};

MELODRION_QT_TEST_MAIN(PrinterCupsTest)
#include "printer_cups_test.moc"
