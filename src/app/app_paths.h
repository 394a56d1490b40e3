#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/writable_dirs.h"

// Where the program finds its files. Read-only data (Language/, Help/,
// Skins/) lives beside the executable or in the install's share directory;
// the writable files and the temporary folder follow base/writable_dirs.h.
namespace app {

using base::Environment;

struct AppPaths {
    std::filesystem::path programDir; // the executable's directory
    std::filesystem::path dataDir;    // holds Language/, Help/, Skins/
    std::filesystem::path configDir;  // writable files
    std::filesystem::path tempDir;    // default temporary folder

    std::filesystem::path settingsFile() const { return configDir / "sntx_setting.ini"; }
    std::filesystem::path deviceFile() const { return configDir / "device.txt"; }
    std::filesystem::path cdPlayerDatabase() const { return configDir / "Cdplayer.ini"; }
    std::filesystem::path virtualDriveFile() const { return configDir / "vdrive.ini"; }
    std::filesystem::path languageDir() const { return dataDir / "Language"; }
    std::filesystem::path helpDir() const { return dataDir / "Help"; }
    std::filesystem::path skinDir() const { return dataDir / "Skins"; }
};

// The places searched for read-only data, in order: the program directory,
// <program directory>/../share/sonatrix, then the install and source data
// directories this build was configured with. The first one holding a
// Language/ folder is used; with none, the program directory.
std::vector<std::filesystem::path> dataDirCandidates(const std::filesystem::path& programDir);

// Applies the directory rules. configDirOption is the --config-dir value
// (empty when not given); it wins over the environment's override.
AppPaths resolveAppPaths(const std::filesystem::path& programDir, const std::filesystem::path& configDirOption,
                         const Environment& env);

// resolveAppPaths for the running program and the process environment.
AppPaths currentAppPaths(const std::filesystem::path& configDirOption = {});

// Creates the writable directory (with missing parents); false on failure.
bool ensureConfigDir(const AppPaths& paths);

} // namespace app
