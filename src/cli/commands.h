#pragma once
#include <string>
#include <vector>

// Each sub-command of sonatrix-cli: takes its arguments (without the command
// name) and returns the process exit status.
namespace cli {

using Args = std::vector<std::string>;

int runInfo(const Args& args); // cmd_info.cpp

} // namespace cli
