#pragma once
#include <filesystem>
#include <memory>

#include "app/startup.h"
#include "cli/commands.h"

namespace cli {

// Start-up of a command: app::startUp with the program's configuration
// folder. Prints why the settings folder cannot be used and returns null
// then; says so when the first start chose the virtual recorder.
std::unique_ptr<app::Application> startCommand(const StartOptions& start);

} // namespace cli
