#pragma once

#include "framework/application.h"

#include <memory>

namespace melodrion {

// The whole program's windows on a platform: the record window, the splash window and the
// windows the other subsystems add.
std::unique_ptr<Application> makeProgram(Platform& platform, PathMap paths);

// The start of the program: the record window loads and shows.
void startProgram(Application& app);

} // namespace melodrion
