// Without a printer each document is written as a PDF; one that could not be written completely
// is reported and removed, never announced as saved, and a range print then reports no completion.
#include "program_fixture.h"

#include "framework/file_set.h"
#include "platform/printer.h"
#include "qt_printer.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QProcess>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

using namespace melodrion;
using namespace melodrion::qttest;
namespace fs = std::filesystem;

namespace {

fs::path printouts(const RunningProgram& p) { return p.driveRoot() / "Program Files" / "Melodrion400" / "Printouts"; }

std::vector<fs::path> filesIn(const fs::path& dir)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(dir, ec))
        out.push_back(f.path());
    return out;
}

void printLines(Printer& printer, int count)
{
    for (int i = 1; i <= count; ++i)
        printer.printItems({PrintItem::Text("Opus # = "), PrintItem::Number(i), PrintItem::TabTo(40),
                            PrintItem::Text(codepage::fromUtf8("Μίκης Θεοδωράκης, Canto General"))});
}

// A file-size limit for this process, as a full disk would stop the PDF; SIGXFSZ ignored, as the
// program does, so the limit shows as failed writes.
class SizeLimit {
public:
    explicit SizeLimit(rlim_t bytes)
    {
        m_old = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_old);
    }

private:
    rlimit m_saved{};
    void (*m_old)(int) = nullptr;
};

} // namespace

class PdfWriteTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            MELODRION_QSKIP("a default printer is still reachable; this test is for a machine without one");
    }

    void aBlockedPrintoutsFolderIsAFailureNamingIt()
    {
        RunningProgram p;
        fs::create_directories(printouts(p).parent_path());
        { std::ofstream(printouts(p)) << "a file where the folder goes"; }
        int boxes = 0;
        ModalAnswers answers([&](QWidget* modal) {
            ++boxes;
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
        Printer& printer = p.platform().printer();
        try {
            printLines(printer, 3);
            printer.endDoc();
            QFAIL("no failure");
        } catch (const WriteFailure& f) {
            QCOMPARE(f.file(), printouts(p));
            QCOMPARE(f.error(), ENOTDIR);
        }
        QCOMPARE(boxes, 0); // nothing said to be saved
        QVERIFY(fs::is_regular_file(printouts(p)));
    }

    void aCutPdfIsReportedAndRemoved()
    {
        RunningProgram p;
        int boxes = 0;
        ModalAnswers answers([&](QWidget* modal) {
            ++boxes;
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
        Printer& printer = p.platform().printer();
        {
            SizeLimit limit(8 * 1024);
            try {
                for (int page = 0; page < 6; ++page) {
                    printer.newPage();
                    printLines(printer, 60);
                }
                printer.endDoc();
                QFAIL("no failure");
            } catch (const WriteFailure& f) {
                QCOMPARE(f.file().parent_path(), printouts(p));
                QCOMPARE(f.file().extension(), fs::path(".pdf"));
                QVERIFY2(QString::fromStdString(f.what()).contains(QStringLiteral("removed")), f.what());
            }
        }
        QCOMPARE(boxes, 0);
        QVERIFY(filesIn(printouts(p)).empty());
        // The next document, with room again, is written and told as usual.
        printLines(printer, 3);
        printer.endDoc();
        QCOMPARE(filesIn(printouts(p)).size(), size_t(1));
        QCOMPARE(boxes, 1);
    }

    // Print for Filing of entries 1 to 3 on a full disk: the failure is told with the PDF's name,
    // and "has been completed" is not.
    void aRangePrintThatFailsDoesNotReportCompletion()
    {
        RunningProgram p;
        QStringList said;
        int inputs = 0;
        ModalAnswers answers([&](QWidget* modal) {
            if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                input->setTextValue(++inputs == 1 ? QStringLiteral("1") : QStringLiteral("3"));
                input->accept();
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            said << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        {
            SizeLimit limit(8 * 1024);
            p.platform().run([&] { p.form().click("mnuPrintRange"); });
        }
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(QStringLiteral("could NOT be completed")) && said[0].contains(QStringLiteral(".pdf")),
                 qPrintable(said[0]));
        QVERIFY(!said[0].contains(QStringLiteral("has been completed")));
        QVERIFY(filesIn(printouts(p)).empty());
    }

    // A printout under way stands beside its name: a run killed in the middle of one leaves no cut
    // PDF under a printout's name, and the next printout removes what the killed run left.
    void aPrintoutKilledMidwayLeavesNoPdfAndTheNextClearsItsRest()
    {
        RunningProgram p;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MELODRION_TEST_PRINTOUT_ROOT"), QString::fromStdString(p.driveRoot().string()));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QByteArray said;
        while (!said.contains("printing\n") && child.waitForReadyRead(30000))
            said += child.readAll();
        QVERIFY2(said.contains("printing\n"), said.constData());
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());

        std::vector<fs::path> left = filesIn(printouts(p));
        QCOMPARE(left.size(), size_t(1));
        QVERIFY2(left[0].extension() == ".part", left[0].c_str()); // nothing under a printout's name

        Printer& printer = p.platform().printer();
        int boxes = 0;
        ModalAnswers answers([&](QWidget* modal) {
            ++boxes;
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
        printLines(printer, 3);
        printer.endDoc();
        left = filesIn(printouts(p));
        QCOMPARE(left.size(), size_t(1));
        QCOMPARE(left[0].extension(), fs::path(".pdf"));
        QCOMPARE(boxes, 1);
    }
};

namespace {

// The killed run of aPrintoutKilledMidwayLeavesNoPdfAndTheNextClearsItsRest: the test program
// started again with a drive root in its environment prints three pages, then waits to be killed.
[[noreturn]] void holdAPrintoutOpen(const QByteArray& root)
{
    QtPrinter printer(PathMap(root.toStdString()), {});
    for (int page = 0; page < 3; ++page) {
        printer.newPage();
        printLines(printer, 60);
    }
    ::write(STDOUT_FILENO, "printing\n", 9);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    qttest::withoutPrinter();
    qttest::offscreenUnlessChosen();
    QApplication app(argc, argv);
    const QByteArray root = qgetenv("MELODRION_TEST_PRINTOUT_ROOT");
    if (!root.isEmpty())
        holdAPrintoutOpen(root);
    PdfWriteTest test;
    return qttest::exitCode(QTest::qExec(&test, argc, argv));
}
#include "pdf_write_test.moc"
