#pragma once
#include <filesystem>
#include <memory>

#include "app/startup.h"

namespace cli {

// Start-up of a command: app::startUp with the program's --config-dir (which
// main() has put into SONATRIX_CONFIG_DIR) or the command's own. Prints why
// the settings folder cannot be used and returns null then; says so when the
// first start chose the virtual recorder.
std::unique_ptr<app::Application> startCommand(const std::filesystem::path& configDir = {});

} // namespace cli
