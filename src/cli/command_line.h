#pragma once
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

// What the sub-commands' CLI11 definitions share.
namespace cli {

// A value that must not be empty ("--config-dir ''").
inline const CLI::Validator kNonEmpty(
    [](std::string& value) { return value.empty() ? std::string("needs a value") : std::string(); }, "", "non-empty");

// Adds the positional FILE... that a command needs at least one of.
CLI::Option* addFiles(CLI::App& command, std::vector<std::string>& files, const std::string& name,
                      const std::string& description);

} // namespace cli
