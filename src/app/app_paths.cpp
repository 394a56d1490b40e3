#include "app/app_paths.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace app {

namespace {

namespace fs = std::filesystem;

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFromPasswordFile()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
        || found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

bool isWritableDir(const fs::path& dir)
{
    std::error_code ec;
    return !dir.empty() && fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

bool holdsData(const fs::path& dir)
{
    std::error_code ec;
    return fs::is_directory(dir / "Language", ec);
}

// An XDG base directory: the variable when it holds an absolute path, else
// the given folder under the home directory.
fs::path baseDir(const std::string& variableValue, const std::string& home, const char* underHome)
{
    if (!variableValue.empty() && fs::path(variableValue).is_absolute())
        return variableValue;
    if (!home.empty())
        return fs::path(home) / underHome;
    return fs::temp_directory_path() / underHome;
}

} // namespace

Environment Environment::fromProcess()
{
    Environment env;
    env.configDirOverride = variable(kConfigDirVariable);
    env.xdgConfigHome = variable("XDG_CONFIG_HOME");
    env.xdgCacheHome = variable("XDG_CACHE_HOME");
    env.home = variable("HOME");
    if (env.home.empty())
        env.home = homeFromPasswordFile();
    return env;
}

fs::path executablePath()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

std::vector<fs::path> dataDirCandidates(const fs::path& programDir)
{
    std::vector<fs::path> dirs{programDir, (programDir / ".." / "share" / "sonatrix").lexically_normal()};
#ifdef SONATRIX_INSTALL_DATA_DIR
    dirs.emplace_back(SONATRIX_INSTALL_DATA_DIR);
#endif
#ifdef SONATRIX_SOURCE_DATA_DIR
    dirs.emplace_back(SONATRIX_SOURCE_DATA_DIR);
#endif
    return dirs;
}

AppPaths resolveAppPaths(const fs::path& programDir, const fs::path& configDirOption, const Environment& env)
{
    AppPaths paths;
    paths.programDir = programDir;
    paths.dataDir = programDir;
    for (const auto& candidate : dataDirCandidates(programDir)) {
        if (holdsData(candidate)) {
            paths.dataDir = candidate;
            break;
        }
    }

    fs::path chosen = !configDirOption.empty() ? configDirOption : fs::path(env.configDirOverride);
    if (!chosen.empty()) {
        std::error_code ec;
        fs::path absolute = fs::absolute(chosen, ec);
        paths.configDir = ec ? chosen : absolute.lexically_normal();
        paths.tempDir = paths.configDir / "Temp";
    } else if (isWritableDir(programDir)) {
        paths.configDir = programDir;
        paths.tempDir = programDir / "Temp";
    } else {
        paths.configDir = baseDir(env.xdgConfigHome, env.home, ".config") / "sonatrix";
        paths.tempDir = baseDir(env.xdgCacheHome, env.home, ".cache") / "sonatrix" / "Temp";
    }
    return paths;
}

AppPaths currentAppPaths(const fs::path& configDirOption)
{
    fs::path exe = executablePath();
    std::error_code ec;
    fs::path programDir = exe.empty() ? fs::current_path(ec) : exe.parent_path();
    return resolveAppPaths(programDir, configDirOption, Environment::fromProcess());
}

bool ensureConfigDir(const AppPaths& paths)
{
    std::error_code ec;
    fs::create_directories(paths.configDir, ec);
    return fs::is_directory(paths.configDir, ec);
}

} // namespace app
