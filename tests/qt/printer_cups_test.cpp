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
#include <sys/stat.h>
#include <vector>

using namespace melodrion;
using namespace melodrion::qttest;

namespace {

namespace fs = std::filesystem;

// A PDF as it lies in the output folder: a job that comes out under the name of an earlier one
// (job numbers start again with a fresh spool) is a new file all the same.
struct PdfFile {
    fs::path path;
    ino_t inode;
    fs::file_time_type written;
    auto operator<=>(const PdfFile&) const = default;
};

std::set<PdfFile> pdfsIn(const fs::path& dir)
{
    std::set<PdfFile> out;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(dir, ec)) {
        struct stat st {};
        if (f.path().extension() == ".pdf" && ::stat(f.path().c_str(), &st) == 0)
            out.insert({f.path(), st.st_ino, f.last_write_time(ec)});
    }
    return out;
}

// Removes the program's PDFs that came out while the test ran, whether it passed or not.
class NewPdfsRemoved {
public:
    explicit NewPdfsRemoved(fs::path dir) : m_dir(std::move(dir)), m_before(pdfsIn(m_dir)) {}
    ~NewPdfsRemoved()
    {
        for (const auto& f : made())
            fs::remove(f.path);
    }
    std::vector<PdfFile> made() const
    {
        std::vector<PdfFile> out;
        for (const auto& f : pdfsIn(m_dir))
            if (!m_before.count(f) && f.path.filename().string().find("Melodrion") != std::string::npos)
                out.push_back(f);
        return out;
    }

private:
    fs::path m_dir;
    std::set<PdfFile> m_before;
};

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Page objects of a finished PDF (its trailer written), or -1 while it is still being written.
int finishedPageCount(const fs::path& pdf)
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
            MELODRION_QSKIP("no print server with a default PDF printer (test.sh starts one)");
        const NewPdfsRemoved pdfs(out.toStdString());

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
        fs::path made;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const auto& f : pdfs.made())
                    if (finishedPageCount(f.path) >= 0) {
                        made = f.path;
                        return true;
                    }
                return false;
            }(),
            60000);
        QCOMPARE(finishedPageCount(made), 2);
    }
};

MELODRION_QT_TEST_MAIN(PrinterCupsTest)
#include "printer_cups_test.moc"
