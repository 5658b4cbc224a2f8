#include "qt_printer.h"

#include "platform/errors.h"
#include "qt_fonts.h"
#include "qt_text.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace melodrion {

namespace {
constexpr const char* PrintoutsDir = "C:\\Program Files\\Melodrion400\\Printouts";
}

QtPrinter::QtPrinter(PathMap paths, std::function<void(const QString&)> tell)
    : m_paths(std::move(paths)), m_tell(std::move(tell)), m_font(printerFont("courier", 10))
{
}

QtPrinter::~QtPrinter()
{
    // A document left open when the program ends is still printed, as the desktop's printer
    // sends what it holds when the program goes away.
    if (m_painter)
        m_painter->end();
}

QString QtPrinter::printoutsFolder() const
{
    return QString::fromStdString(m_paths.host(PrintoutsDir).string());
}

void QtPrinter::setFont(const std::string& name, double points) { m_font = printerFont(name, points); }

void QtPrinter::setForeColor(Rgb color) { m_color = color; }

void QtPrinter::setCurrentY(int twips) { m_y = std::max(0, twips); }

void QtPrinter::setColorMode(bool color)
{
    m_colorMode = color;
}

void QtPrinter::newPage()
{
    if (m_painter)
        m_pageWanted = true;
    m_y = 0;
}

double QtPrinter::dotsPerTwip() const { return m_printer->resolution() / 1440.0; }

QString QtPrinter::newPdfPath() const
{
    const QString folder = printoutsFolder();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString path = folder + QStringLiteral("/Printout %1.pdf").arg(stamp);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + QStringLiteral("/Printout %1 (%2).pdf").arg(stamp).arg(n);
    return path;
}

void QtPrinter::begin()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        m_pdfPath.clear();
    } else {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString folder = printoutsFolder();
        if (!QDir().mkpath(folder))
            throw Failure(Condition::PathNotFound, "The folder " + folder.toStdString() + " could not be created");
        m_pdfPath = newPdfPath();
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_pdfPath);
        m_printer->setPageSize(QPageSize(QPageSize::A4));
    }
    m_printer->setDocName(QStringLiteral("Melodrion"));
    // The document is opened in colour: the program switches between colour and black inside one
    // document, so black is drawn with grey pens rather than by the printer's mode.
    m_printer->setColorMode(QPrinter::Color);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        m_painter.reset();
        m_printer.reset();
        throw Failure(Condition::General, "The printer could not be opened");
    }
    m_pageWanted = false;
}

void QtPrinter::emitLine(const std::string& line)
{
    if (!m_painter)
        begin();
    const double perTwip = dotsPerTwip();
    QFont font = m_font;
    m_painter->setFont(font);
    const QFontMetricsF metrics(font, m_printer.get());
    const double lineHeight = metrics.lineSpacing();
    const QRectF page = m_printer->pageRect(QPrinter::DevicePixel);
    const double pageHeight = page.height(), pageWidth = page.width();

    // A line that would pass the bottom of the page starts the next one, as the desktop's
    // printer does.
    if (!m_pageWanted && m_y > 0 && m_y * perTwip + lineHeight > pageHeight) {
        m_pageWanted = true;
        m_y = 0;
    }
    if (m_pageWanted) {
        m_printer->newPage();
        m_pageWanted = false;
    }

    QString text = qtText(line);
    // Lines never wrap: what passes the right edge of the printable area is cut off.
    if (metrics.horizontalAdvance(text) > pageWidth) {
        qsizetype fits = 0, tooLong = text.size();
        while (tooLong - fits > 1) {
            const qsizetype mid = (fits + tooLong) / 2;
            if (metrics.horizontalAdvance(text.left(mid)) <= pageWidth)
                fits = mid;
            else
                tooLong = mid;
        }
        text.truncate(fits);
    }
    QColor pen(m_color.r, m_color.g, m_color.b);
    if (!m_colorMode) {
        const int grey = qGray(pen.rgb());
        pen = QColor(grey, grey, grey);
    }
    m_painter->setPen(pen);
    const double top = m_y * perTwip;
    if (!text.trimmed().isEmpty())
        m_painter->drawText(QPointF(0, top + metrics.ascent()), text);
    m_y += static_cast<int>(std::lround(lineHeight / perTwip));
}

void QtPrinter::endDoc()
{
    if (!lineOpen() && !m_painter) {
        m_y = 0;
        return;
    }
    if (lineOpen())
        printItems({});
    finish();
}

void QtPrinter::finish()
{
    m_painter->end();
    m_painter.reset();
    m_printer.reset();
    m_pageWanted = false;
    m_y = 0;
    const QString pdf = m_pdfPath;
    m_pdfPath.clear();
    if (!pdf.isEmpty() && m_tell && !m_folderTold) {
        m_folderTold = true;
        m_tell(pdf);
    }
}

} // namespace melodrion
