#pragma once
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

// What the sub-commands' CLI11 definitions share.
namespace cli {

// Adds the positional FILE... that a command needs at least one of.
CLI::Option* addFiles(CLI::App& command, std::vector<std::string>& files, const std::string& description);

} // namespace cli
