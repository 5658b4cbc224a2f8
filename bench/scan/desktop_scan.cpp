// desktop_scan TEXT [count]: the desktop program, on the offscreen platform unless QT_QPA_PLATFORM
// says otherwise, runs the Composer find for TEXT (or with "count", Media Counting of the whole
// collection) over the working directory's catalogue, with the drive root in ./drive_c. The
// benchmark answers the boxes: TEXT in the input box (nothing for the count), the default button
// of every message. Prints the scan's time from the answer of the input box to the first message
// after it, how often the window's caption reached the screen meanwhile, and that message.
#include "framework/application.h"
#include "program.h"
#include "qt_platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const bool count = argc == 3 && std::string(argv[2]) == "count";
    if (argc != 2 && !count) {
        std::fprintf(stderr, "usage: desktop_scan TEXT [count]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    const QString text = QString::fromUtf8(argv[1]);

    const std::filesystem::path root = std::filesystem::current_path() / "drive_c";
    std::filesystem::create_directories(root);
    melodrion::QtPlatform platform{melodrion::PathMap(root)};
    auto app = melodrion::makeProgram(platform, melodrion::PathMap(root));
    platform.run([&] { melodrion::startProgram(*app); });
    QMainWindow* window = platform.window("frmIstoriki");
    if (app->ended() || !window) {
        std::fprintf(stderr, "desktop_scan: the program did not start\n");
        return 1;
    }

    long titles = 0;
    QObject::connect(window, &QMainWindow::windowTitleChanged, [&titles] { ++titles; });
    QString message;
    QElapsedTimer clock;
    double seconds = -1;
    QTimer answers;
    answers.setInterval(1);
    QObject::connect(&answers, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            input->setTextValue(count ? QString() : text);
            input->accept();
            titles = 0;
            clock.start();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (seconds < 0 && clock.isValid()) {
                seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
                message = box->text();
            }
            if (QAbstractButton* b = box->defaultButton())
                b->click();
            else
                box->accept();
        }
    });
    answers.start();

    platform.run([&] { app->form("frmIstoriki").click(count ? "mnuCountMedia" : "cmdFindAuthor"); });
    std::printf("%.4f s scan, caption shown %ld times, message: %s\n", seconds, titles, message.toUtf8().constData());
    return 0;
}
