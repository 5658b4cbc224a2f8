// startup_bench DRIVE_ROOT: starts the desktop program's record window on the offscreen platform
// in the working directory, waits until the window is shown and painted, and ends. Prints the
// milliseconds from before the program's windows are made to the painted window.
#include "framework/paths.h"
#include "program.h"
#include "qt_platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_bench DRIVE_ROOT\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    const std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root);

    QElapsedTimer clock;
    clock.start();
    melodrion::QtPlatform platform{melodrion::PathMap(root)};
    auto app = melodrion::makeProgram(platform, melodrion::PathMap(root));
    platform.run([&] { melodrion::startProgram(*app); });
    QMainWindow* window = platform.window("frmIstoriki");
    if (app->ended() || !window || !window->isVisible()) {
        std::fprintf(stderr, "startup_bench: the record window did not come up\n");
        return 1;
    }
    window->repaint();
    QCoreApplication::processEvents();
    std::printf("%.1f\n", clock.nsecsElapsed() / 1e6);
    return 0;
}
