// The desktop program: the record window on Qt widgets, on the catalogue of the folder chosen at
// start (see Usage), with the drive-letter paths under the user's data folder.
#include "framework/command_line.h"
#include "framework/paths.h"
#include "framework/registry.h"
#include "framework/version.h"
#include "framework/write_records.h"
#include "program.h"
#include "program_icon.h"
#include "qt_platform.h"
#include "record_window/catalogue_folder.h"

#include <QApplication>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* Usage =
    "Usage: melodrion [FOLDER]\n"
    "Opens the Melodrion catalogue of classical-music recordings in FOLDER. Without FOLDER the\n"
    "catalogue is the current folder's when it holds Melodrion.dat or one of the eight lookup\n"
    "lists, otherwise the default catalogue folder,\n"
    "  $XDG_DATA_HOME/melodrion/drive_c/Program Files/Melodrion400\n"
    "  (~/.local/share/melodrion/drive_c/Program Files/Melodrion400 without XDG_DATA_HOME).\n"
    "A folder without a catalogue gets a new, empty one: the lookup lists, icons, help file,\n"
    "re-sort jobs and back-up marker are copied from the installed data folder.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "\n"
    "The manual page melodrion(1) and the Help menu tell where every file lives.\n";

fs::path runningProgram(const char* argv0)
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::absolute(argv0, ec) : self;
}

int fail(const std::string& text)
{
    std::cerr << "melodrion: " << text << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<fs::path> given;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded)
            if (auto status = melodrion::commonOption("melodrion", a, Usage))
                return *status;
        if (given) {
            std::cerr << "Usage: melodrion [FOLDER]\nTry 'melodrion --help'.\n";
            return 2;
        }
        given = a;
    }

    // A file-size limit must surface as a failed write (the save reports it), not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);

    std::error_code ec;
    const fs::path program = runningProgram(argv[0]);
    const fs::path root = melodrion::PathMap::defaultDriveRoot();
    melodrion::PathMap paths(root);
    paths.setDataDir(melodrion::findStarterDir(program));

    // A new catalogue killed while it was made is finished or undone before the folder is judged.
    melodrion::recoverInterruptedWrites();
    const auto start = melodrion::prepareCatalogueFolder(given, fs::current_path(ec), paths);
    if (!start.error.empty())
        return fail(start.error);
    const fs::path& folder = start.folder;
    if (::chdir(folder.c_str()) != 0)
        return fail("cannot open the catalogue folder " + folder.string());
    // The window takes the catalogue's lock as it loads, and settles what a killed run left then.
    melodrion::takeUpCatalogue(folder, {}, melodrion::CatalogueAccess::Window);

    // The about box's System Info button starts the tool the registry names; ours unless the user
    // named another.
    const fs::path sysinfo = program.parent_path() / "melodrion-sysinfo";
    if (::access(sysinfo.c_str(), X_OK) == 0) {
        try {
            melodrion::registerSystemInfoTool(melodrion::registryFileFor(root), sysinfo);
        } catch (const std::exception& e) {
            std::cerr << "melodrion: System Info is not registered: " << e.what() << "\n";
        }
    }

    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Melodrion"));
    QApplication::setApplicationVersion(QString::fromLatin1(melodrion::VersionText));
    QGuiApplication::setDesktopFileName(QLatin1String(melodrion::DesktopId));
    QApplication::setWindowIcon(melodrion::programIcon());

    melodrion::QtPlatform platform{paths};
    auto app = melodrion::makeProgram(platform, paths);
    platform.run([&] { melodrion::startProgram(*app); });
    // Ended before the first event: the start failed and said why.
    if (app->ended())
        return 1;
    return QApplication::exec();
}
