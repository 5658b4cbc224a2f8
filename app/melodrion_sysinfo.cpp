// melodrion-sysinfo: the system-information window that the about box's "System Info..." button
// starts. It shows the operating system, kernel, processor, memory, the free space of the disk
// that holds the catalogue (the folder it is started in, or FOLDER), the display and Qt's version.

#include "framework/command_line.h"
#include "program_icon.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QShortcut>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTextStream>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr const char* Usage =
    "Usage: melodrion-sysinfo [FOLDER]\n"
    "Shows a window with the operating system, kernel, processor, memory, the free space of the\n"
    "disk that holds FOLDER (default: the current folder, the catalogue's when Melodrion starts\n"
    "it), the display and the Qt version.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n";

// The value after "name:" on the first line of a /proc file that starts with name.
QString procValue(const QString& file, const QString& name)
{
    // An unreadable file and a missing name both give an empty string, so callers test the value
    // instead of an error.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    // The loop ends on a null string, which readLine gives at the end; an empty line is not null,
    // so the blank lines in /proc/cpuinfo do not stop it. The first line that matches wins, and
    // the match is by prefix: a short name such as "model" would also accept "model name".
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine())
        if (line.startsWith(name) && line.indexOf(QLatin1Char(':')) > 0)
            return line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
    return {};
}

// Steps of 1024 with the customary unit names and one decimal, in the user's locale: 1536 becomes
// "1.5 kB" in English.
QString bytes(qint64 n) { return QLocale().formattedDataSize(n, 1, QLocale::DataSizeTraditionalFormat); }

// "/proc/meminfo" gives kibibytes.
QString memory()
{
    const QString file = QStringLiteral("/proc/meminfo");
    // The value reads like "16777216 kB"; the part before the blank is the number, and times 1024
    // it is shown as 16.0 GB. A missing line gives an empty text, which toLongLong turns into 0,
    // so the total is tested before anything is shown.
    const qint64 total = procValue(file, QStringLiteral("MemTotal")).split(' ').value(0).toLongLong();
    const qint64 free = procValue(file, QStringLiteral("MemAvailable")).split(' ').value(0).toLongLong();
    if (total <= 0)
        return QStringLiteral("unknown");
    return QStringLiteral("%1, of which %2 available").arg(bytes(total * 1024), bytes(free * 1024));
}

QString processor()
{
    QString model = procValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
    // Some processors have no "model name" line; the architecture then stands in for it and
    // appears twice in the row.
    if (model.isEmpty())
        model = QSysInfo::currentCpuArchitecture();
    return QStringLiteral("%1 (%2 threads, %3)").arg(model).arg(QThread::idealThreadCount()).arg(QSysInfo::currentCpuArchitecture());
}

QString disk(const QString& folder)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid())
        return QStringLiteral("unknown (%1)").arg(folder);
    // All four texts go into one arg call, which fills the places in a single pass. With chained
    // calls a folder name holding "%1" could be taken for a place to fill.
    return QStringLiteral("%1 free of %2 on %3 (%4)")
        .arg(bytes(storage.bytesAvailable()), bytes(storage.bytesTotal()), storage.rootPath(), folder);
}

QString display()
{
    // Null when there is no screen; the row then holds the platform name alone.
    const QScreen* screen = QGuiApplication::primaryScreen();
    QString text = QGuiApplication::platformName();
    if (screen)
        text += QStringLiteral(", %1 x %2 pixels at %3 dpi")
                    .arg(screen->size().width())
                    .arg(screen->size().height())
                    .arg(qRound(screen->logicalDotsPerInch()));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QString folder = QDir::currentPath();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Options are handled before QApplication exists, so --help and --version work without a
        // display.
        if (auto status = melodrion::commonOption("melodrion-sysinfo", a, Usage))
            return *status;
        if (i != argc - 1 || argc > 2) {
            std::fputs("Usage: melodrion-sysinfo [FOLDER]\nTry 'melodrion-sysinfo --help'.\n", stderr);
            return 2;
        }
        folder = QDir(QString::fromLocal8Bit(argv[i])).absolutePath();
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Melodrion"));
    QGuiApplication::setDesktopFileName(QLatin1String(melodrion::DesktopId));
    QApplication::setWindowIcon(melodrion::programIcon());

    // Declared after app, so it is destroyed first, as widgets must be. The form, labels and
    // buttons made with new come to belong to it through its layout and are freed with it.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Melodrion - System Information"));
    auto* form = new QFormLayout;
    // The name serves as the row's caption and as the label's object name. The value can be
    // selected with the mouse, so that it can be copied.
    auto row = [form](const char* name, const QString& value) {
        auto* label = new QLabel(value);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setObjectName(QLatin1String(name));
        form->addRow(QString::fromUtf8(name) + QLatin1Char(':'), label);
    };
    row("Operating system", QSysInfo::prettyProductName());
    row("Kernel", QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    row("Processor", processor());
    row("Memory", memory());
    row("Catalogue disk", disk(folder));
    row("Display", display());
    // The first version is that of the library loaded now, the second that of the headers at build
    // time; they can differ.
    row("Qt version", QStringLiteral("%1 (built with %2)").arg(QLatin1String(qVersion()), QLatin1String(QT_VERSION_STR)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QWidget::close);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // A plain QWidget does not close on Escape as a QDialog does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);
    // Started from Melodrion, the window opens centred over the window it was asked from, inside
    // the screen.
    const QStringList centre = qEnvironmentVariable("MELODRION_OWNER_CENTRE").split(QLatin1Char(','));
    // An unset variable splits into one empty part, not two, and leaves the placing to the
    // desktop.
    if (centre.size() == 2) {
        const QPoint at(centre[0].toInt(), centre[1].toInt());
        // Gives the window its final size before it is shown; the frame is computed from it.
        window.adjustSize();
        if (const QScreen* screen = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at)
                                                                  : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            QRect frame(QPoint(0, 0), window.size() + QSize(8, 32)); // the frame, before the desktop draws it
            frame.moveCenter(at);
            // The upper bound is never below the left edge, as std::clamp requires: a frame wider
            // than the screen is put at the left edge. A frame 408 wide centred on x = 100 would
            // start at -103 and is moved to 0 on a screen that starts there. The next line does
            // the same for the height.
            frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
            frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
            window.move(frame.topLeft());
        }
    }
    window.show();
    return QApplication::exec();
}
