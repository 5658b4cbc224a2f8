// melodrion-script [--drive-c DIR] SCENARIO: plays a scenario against the real window logic and
// writes the transcript to standard output.
#include "framework/command_line.h"
#include "framework/registry.h"
#include "platform/script/scenario.h"
#include "platform/script/script_platform.h"
#include "program.h"
#include "record_window/catalogue_folder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

constexpr const char* Usage =
    "Usage: melodrion-script [--drive-c DIR] SCENARIO\n"
    "Plays the scenario file SCENARIO against Melodrion's windows without a display, with the\n"
    "catalogue of the current directory, and writes the transcript to standard output.\n"
    "The scenario and transcript formats are described in the scripting guide\n"
    "(docs/scripting.md, installed with the documentation).\n"
    "\n"
    "  --drive-c DIR   the folder that \"C:\\\" paths map to (default:\n"
    "                  $XDG_DATA_HOME/melodrion/drive_c, else ~/.local/share/melodrion/drive_c)\n"
    "  --help          show this text and end\n"
    "  --version       show the version and end\n"
    "\n"
    "Exit status: 0 the scenario ran to its end, 2 wrong arguments or an unreadable scenario,\n"
    "3 a scenario line failed.\n";

} // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    std::filesystem::path driveRoot = melodrion::PathMap::defaultDriveRoot();
    std::string scenarioPath;
    bool wrong = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--drive-c") {
            if (i + 1 < argc)
                driveRoot = argv[++i];
            else
                wrong = true;
        } else if (auto status = melodrion::commonOption("melodrion-script", a, Usage))
            return *status;
        else if (scenarioPath.empty() && !a.empty() && a[0] != '-')
            scenarioPath = a;
        else
            wrong = true;
    }
    if (wrong || scenarioPath.empty()) {
        std::cerr << "Usage: melodrion-script [--drive-c DIR] SCENARIO\nTry 'melodrion-script --help'.\n";
        return 2;
    }
    std::ifstream scenario(scenarioPath);
    std::error_code dirCheck;
    if (!scenario || std::filesystem::is_directory(scenarioPath, dirCheck)) {
        std::cerr << "melodrion-script: cannot read " << scenarioPath << "\n";
        return 2;
    }
    // A full disk or a file-size limit must reach the program as a failed write, not a signal.
    std::signal(SIGXFSZ, SIG_IGN);

    // The drive root is the program's C: drive; it exists before the program starts.
    std::error_code ec;
    std::filesystem::create_directories(driveRoot, ec);

    // The catalogue is the current folder's. The record window takes its lock as it loads, and
    // what a killed run left is settled then, before anything is read.
    melodrion::takeUpCatalogue(std::filesystem::current_path(ec), {}, melodrion::CatalogueAccess::Window);

    melodrion::ScriptPlatform platform(std::cout);
    platform.setRegistryFile(melodrion::registryFileFor(driveRoot).string());
    auto app = melodrion::makeProgram(platform, melodrion::PathMap(driveRoot));
    melodrion::startProgram(*app);
    int status = melodrion::runScenario(scenario, *app, platform);
    std::cout.flush();
    return status;
}
