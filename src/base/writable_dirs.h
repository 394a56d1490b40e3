#pragma once
#include <filesystem>
#include <string>

// Where the writable files live (settings, device.txt, Cdplayer.ini,
// vdrive.ini) and where the temporary folder goes. One rule for the whole
// program, the virtual drive's ASPI manager included:
//   1. a directory given on the command line (--config-dir),
//   2. else SONATRIX_CONFIG_DIR,
//   3. else the program directory when it is writable,
//   4. else $XDG_CONFIG_HOME/sonatrix (only an absolute value counts; default
//      ~/.config/sonatrix), with Temp/ under $XDG_CACHE_HOME/sonatrix.
// With 1 to 3 the temporary folder is Temp/ inside the writable directory.
namespace base {

inline constexpr const char* kConfigDirVariable = "SONATRIX_CONFIG_DIR";

// The parts of the process environment the rule reads; empty members count
// as unset.
struct Environment {
    std::string configDirOverride; // SONATRIX_CONFIG_DIR
    std::string xdgConfigHome;     // XDG_CONFIG_HOME
    std::string xdgCacheHome;      // XDG_CACHE_HOME
    std::string home;              // HOME, else the password file's entry

    static Environment fromProcess();
};

struct WritableDirs {
    std::filesystem::path configDir;
    std::filesystem::path tempDir;
};

// SONATRIX_CONFIG_DIR of the process environment; empty when unset. Front
// ends read it once at start as the default of their --config-dir.
std::string configDirFromEnvironment();

// Applies the rule. configDirOption is the --config-dir value (empty when not
// given); a relative one counts from the current directory.
WritableDirs resolveWritableDirs(const std::filesystem::path& programDir,
                                 const std::filesystem::path& configDirOption, const Environment& env);

// The running program's executable (read from /proc/self/exe once per
// process); empty when unknown.
const std::filesystem::path& executablePath();
// The executable's directory; the current directory when it is unknown.
std::filesystem::path programDirectory();

} // namespace base
