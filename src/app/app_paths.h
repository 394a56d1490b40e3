#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Where the program finds its files. Read-only data (Language/, Help/,
// Skins/) lives beside the executable or in the install's share directory.
// Writable files (settings, device.txt, Cdplayer.ini, vdrive.ini) live in the
// program directory when it is writable, else in $XDG_CONFIG_HOME/sonatrix/;
// the temporary folder then goes to $XDG_CACHE_HOME/sonatrix/Temp/. A
// configuration directory given on the command line or in
// SONATRIX_CONFIG_DIR replaces the writable directory, with Temp/ inside it.
namespace app {

inline constexpr const char* kConfigDirVariable = "SONATRIX_CONFIG_DIR";

// The parts of the process environment the directory rules read; empty
// members count as unset.
struct Environment {
    std::string configDirOverride; // SONATRIX_CONFIG_DIR
    std::string xdgConfigHome;     // XDG_CONFIG_HOME
    std::string xdgCacheHome;      // XDG_CACHE_HOME
    std::string home;              // HOME

    static Environment fromProcess();
};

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

// The running program's executable (from /proc/self/exe); empty when unknown.
std::filesystem::path executablePath();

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
