// melodrion-script [--drive-c DIR] SCENARIO: plays a scenario against the real window logic and
// writes the transcript to standard output.
#include "platform/registry.h"
#include "platform/script/scenario.h"
#include "platform/script/script_platform.h"
#include "program.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    std::filesystem::path driveRoot = melodrion::PathMap::defaultDriveRoot();
    std::string scenarioPath;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--drive-c" && i + 1 < argc)
            driveRoot = argv[++i];
        else if (scenarioPath.empty() && !a.empty() && a[0] != '-')
            scenarioPath = a;
        else
            scenarioPath.clear(), i = argc;
    }
    if (scenarioPath.empty()) {
        std::cerr << "usage: melodrion-script [--drive-c DIR] SCENARIO\n";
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

    melodrion::ScriptPlatform platform(std::cout);
    platform.setRegistryFile(melodrion::registryFileFor(driveRoot).string());
    auto app = melodrion::makeProgram(platform, melodrion::PathMap(driveRoot));
    melodrion::startProgram(*app);
    int status = melodrion::runScenario(scenario, *app, platform);
    std::cout.flush();
    return status;
}
