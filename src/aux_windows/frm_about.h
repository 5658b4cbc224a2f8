#pragma once

#include "framework/form.h"

#include <string>

namespace melodrion {

constexpr int VersionMajor = 5, VersionMinor = 0, VersionRevision = 0;

constexpr const char* SysInfoUnavailable = "System Information Is Unavailable At This Time";

// Registry roots as the about box names them; our registry holds only the local-machine root.
enum class RegistryRoot { LocalMachine, CurrentUser };

// The about box: version, the number of entries catalogued, what the program is for, whom to
// write to, and a button that starts the system-information tool the registry names.
class FrmAbout : public Form {
public:
    explicit FrmAbout(Application& app);

    // Starts the system-information tool or says that it is unavailable.
    void StartSysInfo();
    // Reads one string value of the registry into `value`: true when it was read; otherwise
    // `value` is empty and the result false.
    bool GetKeyValue(RegistryRoot root, const std::string& keyName, const std::string& valueName,
                     std::string& value);

    void onLoad() override;

protected:
    bool keyDown(const KeyChord& chord) override;
};

} // namespace melodrion
