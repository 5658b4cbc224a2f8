#include "qt_printer.h"

#include "framework/errors.h"
#include "framework/file_set.h"
#include "framework/text_files.h"
#include "framework/write_steps.h"
#include "qt_fonts.h"
#include "qt_text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace melodrion {

namespace {
constexpr const char* PrintoutsDir = "C:\\Program Files\\Melodrion400\\Printouts";

// Why a folder could not be made: a file standing in its place, or what the system says.
int folderError(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? EACCES : ENOTDIR;
    if (steps::mkdir(name.constData(), 0777) != 0)
        return errno == ENOENT ? ENOTDIR : errno;
    steps::rmdir(name.constData());
    return EIO;
}

// A PDF that a killed run was writing stays as its ".part" with no lock on it: removed here. One
// that another running program is writing is locked and stays.
void removeLeftParts(const QString& folder)
{
    const QStringList parts = QDir(folder).entryList({QStringLiteral("Printout *.pdf.part")}, QDir::Files | QDir::Hidden);
    for (const QString& name : parts) {
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            steps::unlink(path.constData());
        ::close(fd);
    }
}

// Whether the file's last bytes hold the PDF end-of-file mark.
bool endsAsPdf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16)
        return false;
    f.seek(std::max<qint64>(0, f.size() - 64));
    return f.readAll().contains("%%EOF");
}

// The likely reason a PDF was cut: its size reached the file-size limit, or its disk is full.
int whyCut(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    rlimit limit{};
    if (::stat(name.constData(), &st) == 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(st.st_size) + 65536 >= limit.rlim_cur)
        return EFBIG;
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &fs) == 0 &&
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < 1024 * 1024)
        return ENOSPC;
    return EIO;
}
} // namespace

QtPrinter::QtPrinter(PathMap paths, std::function<void(const QString&)> tell)
    : m_paths(std::move(paths)), m_tell(std::move(tell)), m_font(printerFont("courier", 10))
{
}

QtPrinter::~QtPrinter()
{
    // A document left open when the program ends is still printed, as the desktop's printer
    // sends what it holds when the program goes away.
    if (m_painter) {
        int error = 0;
        (void)settle(error);
    }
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
    // Any name that is taken counts, a link leading nowhere too: a printout never goes through one.
    const auto taken = [](const QString& p) {
        struct stat st {};
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0;
    };
    for (int n = 2; taken(path) || taken(path + QStringLiteral(".part")); ++n)
        path = folder + QStringLiteral("/Printout %1 (%2).pdf").arg(stamp).arg(n);
    return path;
}

void QtPrinter::begin()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    m_pdf.reset();
    if (!info.isNull()) {
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    } else {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString folder = printoutsFolder();
        try {
            ensureDirectories(QFile::encodeName(folder).toStdString());
        } catch (const Failure&) {
            throw WriteFailure(folder.toStdString(), folderError(folder));
        }
        removeLeftParts(folder);
        // The PDF is prepared beside its name and put in place when it is complete, so that a
        // run killed midway leaves no cut PDF under a printout's name. Preparing it first also
        // gives the system's reason when it cannot be written, where Qt says only that it failed.
        m_pdf = std::make_unique<ReplaceBeside>(QFile::encodeName(newPdfPath()).toStdString());
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(QFile::decodeName(m_pdf->output().prepared().c_str()));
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
        if (m_pdf) {
            const auto pdf = m_pdf->output().target();
            m_pdf.reset(); // the prepared file goes with it
            throw WriteFailure(pdf, EIO);
        }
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

QString QtPrinter::pdfPath() const
{
    return m_pdf ? QFile::decodeName(m_pdf->output().target().c_str()) : QString();
}

void QtPrinter::finish()
{
    const QString pdf = pdfPath();
    int error = 0;
    const bool ended = settle(error);
    if (error != 0)
        throw WriteFailure(pdf.toStdString(), error, "The printout could not be saved completely and was removed");
    if (!ended)
        throw Failure(Condition::General, "The printer did not take the whole document");
    if (!pdf.isEmpty() && m_tell && !m_folderTold) {
        m_folderTold = true;
        m_tell(pdf);
    }
}

bool QtPrinter::settle(int& error)
{
    const bool ended = m_painter->end();
    m_painter.reset();
    m_printer.reset();
    m_pageWanted = false;
    m_y = 0;
    error = 0;
    if (!m_pdf)
        return ended;
    // A full disk or a size limit leaves a PDF cut short, and Qt does not say so: a document is
    // complete only when it ends with its end-of-file mark. A cut one is removed, never announced.
    const std::unique_ptr<ReplaceBeside> pdf = std::move(m_pdf);
    const QString prepared = QFile::decodeName(pdf->output().prepared().c_str());
    if (!ended || !endsAsPdf(prepared)) {
        error = whyCut(prepared);
        return ended;
    }
    try {
        pdf->commit();
    } catch (const WriteFailure& f) {
        error = f.error();
    }
    return ended;
}

} // namespace melodrion
