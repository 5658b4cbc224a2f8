// Build-time writer of the installed icon files: the program's icon as PNG files in the layout
// of the hicolor icon theme, OUT_DIR/<size>x<size>/apps/<id>.png.
//
//   melodrion-make-icon OUT_DIR
//
// Runs on any platform plugin; without a display it picks the offscreen one itself.

#include "program_icon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: melodrion-make-icon OUT_DIR\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, QLatin1String(melodrion::DesktopId));
        QImageWriter writer(file, "png");
        if (!QDir().mkpath(dir) || !writer.write(melodrion::paintProgramIcon(size))) {
            std::cerr << file.toStdString() << ": " << writer.errorString().toStdString() << "\n";
            return 1;
        }
    }
    return 0;
}
