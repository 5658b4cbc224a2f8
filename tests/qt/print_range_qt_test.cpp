// Print Collection (colour and black) and Print for Filing through the desktop printer on a
// machine without a printer: each range comes out as one PDF in the Printouts folder, with the
// sheets the layouts promise and nothing pushed onto an extra sheet (the part-filled last page's
// number, set low on the page, still fits on it).
#include "program_fixture.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

using namespace melodrion;
using namespace melodrion::qttest;

namespace {

// Answers the modal boxes in turn: a button for a message box, a text for an input box.
// Message boxes that are not in the list (the PDF's path being told) are answered OK.
class Answers {
public:
    explicit Answers(QStringList answers) : m_answers(answers.begin(), answers.end()) { next(); }
    QStringList told;

private:
    void next()
    {
        whenModal([this](QWidget* modal) {
            if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                input->setTextValue(m_answers.empty() ? QString() : m_answers.front());
                if (!m_answers.empty())
                    m_answers.pop_front();
                next();
                input->accept();
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            told << box->text();
            QMessageBox::StandardButton press = QMessageBox::Ok;
            if (!m_answers.empty() && box->buttons().size() > 1) {
                press = m_answers.front() == "Yes" ? QMessageBox::Yes : QMessageBox::No;
                m_answers.pop_front();
            }
            next();
            box->button(press)->click();
        });
    }
    std::deque<QString> m_answers;
};

// A UTF-8 text filled with "x" to the width of a field in the code page.
std::string wide(const std::string& start, std::size_t width)
{
    return start + std::string(width - codepage::fromUtf8(start).size(), 'x');
}

// The colours text is filled with in a PDF, as "R,G,B": Qt writes each page's drawing as one
// deflated stream, setting the fill colour with "r g b scn".
QSet<QString> fillColours(const QByteArray& pdf)
{
    QSet<QString> colours;
    static const QRegularExpression fill(QStringLiteral("([0-9.]+) ([0-9.]+) ([0-9.]+) scn"));
    for (qsizetype at = pdf.indexOf("stream"); at >= 0; at = pdf.indexOf("stream", at + 6)) {
        if (at >= 3 && pdf.mid(at - 3, 3) == "end")
            continue;
        qsizetype from = at + 6;
        if (pdf.mid(from, 2) == "\r\n")
            from += 2;
        else if (pdf.mid(from, 1) == "\n")
            from += 1;
        const qsizetype to = pdf.indexOf("endstream", from);
        // qUncompress takes a zlib stream behind a 4-byte size hint.
        QByteArray packed(4, '\0');
        qToBigEndian<quint32>(1u << 20, packed.data());
        const QString drawing = QString::fromLatin1(qUncompress(packed + pdf.mid(from, to - from)));
        for (auto m = fill.globalMatch(drawing); m.hasNext();) {
            const auto c = m.next();
            QStringList rgb;
            for (int i = 1; i <= 3; ++i)
                rgb << QString::number(qRound(c.captured(i).toDouble() * 255));
            colours << rgb.join(',');
        }
    }
    return colours;
}

} // namespace

class PrintRangeQtTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            MELODRION_QSKIP("a default printer is still reachable; this test is for a machine without one");
    }

    void aRangeComesOutAsOnePdfOfItsSheets_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QStringList>("colours");
        const QStringList black{"0,0,0"};
        QTest::newRow("collection in colour, 7 entries")
            << "mnuPrintCollection" << QStringList{"Yes", "1", "7"} << 2 << QStringList{"10,10,80", "255,0,0"};
        QTest::newRow("collection in black, 7 entries") << "mnuPrintCollection" << QStringList{"No", "1", "7"} << 2 << black;
        QTest::newRow("collection in black, 12 entries")
            << "mnuPrintCollection" << QStringList{"No", "1", "12"} << 2 << black;
        QTest::newRow("filing, 4 entries") << "mnuPrintRange" << QStringList{"2", "5"} << 2 << black;
        QTest::newRow("filing, 6 entries") << "mnuPrintRange" << QStringList{"1", "6"} << 2 << black;
    }
    void aRangeComesOutAsOnePdfOfItsSheets()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, answers);
        QFETCH(int, sheets);
        QFETCH(QStringList, colours);
        // Every field full to its width, so the long lines meet the right edge.
        std::vector<Entry> entries;
        for (int i = 1; i <= 12; ++i) {
            const std::string n = std::to_string(i);
            entries.push_back({wide("CD 10" + n + " DG ", 45), wide("Θεοδωράκης, Μίκης " + n + " ", 45),
                               wide("Άξιον Εστί ", 60), wide("Berliner Philharmoniker ", 75),
                               wide("Grigoris Bithikotsis ", 115), wide("Deutsche Grammophon ", 115)});
        }
        RunningProgram p(entries);
        Answers a(answers);
        p.form().click(menu.toStdString());

        QVERIFY2(!a.told.isEmpty() && a.told.back().startsWith("Printing Opus Numbers from "),
                 qPrintable(a.told.join(" | ")));
        const auto folder = p.driveRoot() / "Program Files" / "Melodrion400" / "Printouts";
        std::vector<std::filesystem::path> pdfs;
        for (const auto& f : std::filesystem::directory_iterator(folder))
            pdfs.push_back(f.path());
        QCOMPARE(pdfs.size(), size_t(1));
        std::ifstream in(pdfs[0], std::ios::binary);
        const std::string pdf(std::istreambuf_iterator<char>(in), {});
        QCOMPARE(pdfPageObjects(pdf), sheets);
        QCOMPARE(fillColours(QByteArray::fromStdString(pdf)), QSet<QString>(colours.begin(), colours.end()));
        // Kept for a look by eye when asked for: MELODRION_KEEP_PRINTOUT_DIR/<row>.pdf.
        if (const char* keep = std::getenv("MELODRION_KEEP_PRINTOUT_DIR")) {
            QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').remove(',') + ".pdf";
            std::filesystem::copy_file(pdfs[0], std::filesystem::path(keep) / name.toStdString(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
};

MELODRION_QT_NO_PRINTER_TEST_MAIN(PrintRangeQtTest)

#include "print_range_qt_test.moc"
