// The desktop program: the record window on Qt widgets. It takes no options; the catalogue is
// the working directory's, the drive-letter paths live under the user's data folder.
#include "platform/paths.h"
#include "program.h"
#include "qt_platform.h"

#include <QApplication>

#include <csignal>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    // A file-size limit must surface as a failed write (the save reports it), not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Melodrion"));

    const std::filesystem::path root = melodrion::PathMap::defaultDriveRoot();
    std::error_code ec;
    std::filesystem::create_directories(root, ec);

    melodrion::QtPlatform platform{melodrion::PathMap(root)};
    auto app = melodrion::makeProgram(platform, melodrion::PathMap(root));
    platform.run([&] { melodrion::startProgram(*app); });
    if (app->ended())
        return 0;
    return QApplication::exec();
}
