#pragma once
#include <string>
#include <vector>

// Each sub-command of sonatrix-cli: takes its arguments (without the command
// name) and returns the process exit status.
namespace cli {

using Args = std::vector<std::string>;

} // namespace cli
