#pragma once

// A running desktop program for a Qt test: its own working directory (the fixture lists and a
// small catalogue), its own drive root, the real windows on the offscreen platform.

#include "framework/application.h"
#include "framework/codepage.h"
#include "program.h"
#include "qt_platform.h"
#include "storage/catalog_record.h"
#include "storage/record_file.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace melodrion::qttest {

// One entry as a test writes it: six UTF-8 texts, stored in the code page.
struct Entry {
    std::string identity, composer, title, orchestra, soloists, cover;
};

inline CatalogRecord record(const Entry& e)
{
    CatalogRecord r;
    const std::string* texts[] = {&e.identity, &e.composer, &e.title, &e.orchestra, &e.soloists, &e.cover};
    for (size_t i = 0; i < FieldCount; ++i)
        r.store(static_cast<Field>(i), codepage::fromUtf8(*texts[i]));
    return r;
}

inline const std::vector<Entry>& threeEntries()
{
    static const std::vector<Entry> entries{
        {"CD-0001 DG", "Beethoven, Ludwig van", "Symphony No. 5", "", "", "Deutsche Grammophon"},
        {"CD-0002 EMI", "Μίκης Θεοδωράκης", "Άξιον Εστί", "", "Γρηγόρης Μπιθικώτσης", "EMI"},
        {"LP-0003", "Brahms", "Violin Concerto", "Wiener Philharmoniker", "Gidon Kremer", "DG"},
    };
    return entries;
}

class RunningProgram {
public:
    explicit RunningProgram(const std::vector<Entry>& entries = threeEntries())
    {
        namespace fs = std::filesystem;
        m_oldDir = QDir::currentPath();
        const fs::path dir = m_dir.path().toStdString();
        for (const auto& f : fs::directory_iterator(MELODRION_FIXTURES "/lists"))
            fs::copy_file(f.path(), dir / f.path().filename());
        std::ofstream out(dir / RecordFileName, std::ios::binary | std::ios::trunc);
        for (const auto& e : entries)
            out.write(record(e).bytes(), RecordLength);
        out.close();
        QDir::setCurrent(m_dir.path());
        fs::create_directories(driveRoot());
        m_platform = std::make_unique<QtPlatform>(PathMap(driveRoot()));
        m_app = makeProgram(*m_platform, PathMap(driveRoot()));
        m_platform->run([this] { startProgram(*m_app); });
    }

    ~RunningProgram()
    {
        m_app.reset();
        m_platform.reset();
        QDir::setCurrent(m_oldDir);
    }

    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    QtPlatform& platform() { return *m_platform; }
    Application& app() { return *m_app; }
    Form& form(const std::string& name = "frmIstoriki") { return m_app->form(name); }
    QMainWindow* window(const std::string& name = "frmIstoriki") { return m_platform->window(name); }

    template <class W> W* widget(const char* name, const std::string& form = "frmIstoriki")
    {
        QMainWindow* w = window(form);
        return w ? w->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }

    std::filesystem::path dir() const { return m_dir.path().toStdString(); }
    std::filesystem::path driveRoot() const { return dir() / "drive_c"; }

    std::string fileBytes(const std::string& name) const
    {
        std::ifstream in(dir() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Entry n of the record file, as stored.
    CatalogRecord entry(int n) const
    {
        CatalogRecord r;
        const std::string bytes = fileBytes(RecordFileName);
        const size_t at = static_cast<size_t>(n - 1) * RecordLength;
        if (bytes.size() >= at + RecordLength)
            std::copy_n(bytes.data() + at, RecordLength, r.bytes());
        return r;
    }

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
    std::unique_ptr<QtPlatform> m_platform;
    std::unique_ptr<Application> m_app;
};

// Calls `answer` with the next modal window once it is up (a message box, an input box), from
// the modal loop that shows it.
inline void whenModal(std::function<void(QWidget*)> answer)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start();
}

// Answers every modal window that comes up while it lives, each from the modal loop that shows
// it; unlike whenModal it leaves no poll behind for the tests that run after.
class ModalAnswers {
public:
    explicit ModalAnswers(std::function<void(QWidget*)> answer) : m_answer(std::move(answer))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
                m_answer(modal);
        });
        m_poll.start();
    }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

private:
    std::function<void(QWidget*)> m_answer;
    QTimer m_poll;
};

inline QString utf8(const std::string& s) { return QString::fromStdString(s); }

// The page objects of a PDF: "/Type /Page" (not "/Pages"); Qt writes their dictionaries
// uncompressed.
inline int pdfPageObjects(const std::string& bytes)
{
    int pages = 0;
    for (size_t at = bytes.find("/Type"); at != std::string::npos; at = bytes.find("/Type", at + 5)) {
        size_t p = at + 5;
        while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\r' || bytes[p] == '\n'))
            ++p;
        if (bytes.compare(p, 5, "/Page") == 0 && (p + 5 >= bytes.size() || !std::isalpha(static_cast<unsigned char>(bytes[p + 5]))))
            ++pages;
    }
    return pages;
}

// Types a text into a widget key by key, letters outside Latin-1 included.
inline void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

} // namespace melodrion::qttest

namespace melodrion::qttest {

// A run that skipped a case and failed none ends with this code, which CTest is told means skipped
// (QtTest itself ends a run of skips with 0, which CTest would report as passed).
constexpr int SkipExitCode = 77;

inline bool& caseSkipped()
{
    static bool skipped = false;
    return skipped;
}

// The run's exit code from QTest::qExec's count of failures.
inline int exitCode(int failures)
{
    if (failures == 0)
        return caseSkipped() ? SkipExitCode : 0;
    return failures == SkipExitCode ? SkipExitCode + 1 : failures;
}

// Keeps every print server out of reach, for a test about a machine without a printer.
inline void withoutPrinter()
{
    qputenv("CUPS_SERVER", "/nonexistent/melodrion-no-print-server.sock");
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
}

inline void offscreenUnlessChosen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace melodrion::qttest

// QSKIP that the run's exit code tells CTest about: every skip in these tests goes through it.
#define MELODRION_QSKIP(reason)                                                                                        \
    do {                                                                                                               \
        melodrion::qttest::caseSkipped() = true;                                                                       \
        QSKIP(reason);                                                                                                 \
    } while (false)

// The test's main on the offscreen platform, also when run by hand.
#define MELODRION_QT_TEST_MAIN(TestClass)                                                                              \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        melodrion::qttest::offscreenUnlessChosen();                                                                    \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return melodrion::qttest::exitCode(QTest::qExec(&test, argc, argv));                                           \
    }

// The same for a test about a machine without a printer: any print server is kept out of reach.
#define MELODRION_QT_NO_PRINTER_TEST_MAIN(TestClass)                                                                   \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        melodrion::qttest::withoutPrinter();                                                                           \
        melodrion::qttest::offscreenUnlessChosen();                                                                    \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return melodrion::qttest::exitCode(QTest::qExec(&test, argc, argv));                                           \
    }
