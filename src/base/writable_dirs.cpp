/*
 * Resolves the writable configuration and temporary directories in the header's order of
 * precedence, with the process environment read once into an Environment value that is passed in.
 * HOME falls back to the password database, and the program directory to the current directory
 * when /proc/self/exe cannot be read.
 */
#include "base/writable_dirs.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace base {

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
    // getpwuid_r writes the entry's strings into this buffer; an error, including a buffer too
    // small, or no entry gives an empty home.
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

// An XDG base directory: the variable when it holds an absolute path, else
// the given folder under the home directory.
fs::path baseDir(const std::string& variableValue, const std::string& home, const char* underHome)
{
    // A relative value counts as unset; with no home either, the folder goes under the system
    // temporary directory.
    if (!variableValue.empty() && fs::path(variableValue).is_absolute())
        return variableValue;
    if (!home.empty())
        return fs::path(home) / underHome;
    return fs::temp_directory_path() / underHome;
}

fs::path readExecutablePath()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

} // namespace

std::string configDirFromEnvironment()
{
    return variable(kConfigDirVariable);
}

Environment Environment::fromProcess()
{
    Environment env;
    env.configDirOverride = configDirFromEnvironment();
    env.xdgConfigHome = variable("XDG_CONFIG_HOME");
    env.xdgCacheHome = variable("XDG_CACHE_HOME");
    env.home = variable("HOME");
    if (env.home.empty())
        env.home = homeFromPasswordFile();
    return env;
}

WritableDirs resolveWritableDirs(const fs::path& programDir, const fs::path& configDirOption, const Environment& env)
{
    // The option beats SONATRIX_CONFIG_DIR. A relative "conf" run from /home/u gives /home/u/conf
    // and /home/u/conf/Temp; if absolute() fails the path is used as given.
    const fs::path chosen = !configDirOption.empty() ? configDirOption : fs::path(env.configDirOverride);
    if (!chosen.empty()) {
        std::error_code ec;
        fs::path absolute = fs::absolute(chosen, ec);
        fs::path dir = ec ? chosen : absolute.lexically_normal();
        return {dir, dir / "Temp"};
    }
    // Writable means an existing directory with write and search permission for this process.
    if (isWritableDir(programDir))
        return {programDir, programDir / "Temp"};
    return {baseDir(env.xdgConfigHome, env.home, ".config") / "sonatrix",
            baseDir(env.xdgCacheHome, env.home, ".cache") / "sonatrix" / "Temp"};
}

const fs::path& executablePath()
{
    static const fs::path path = readExecutablePath();
    return path;
}

fs::path programDirectory()
{
    if (!executablePath().empty())
        return executablePath().parent_path();
    std::error_code ec;
    return fs::current_path(ec);
}

} // namespace base
