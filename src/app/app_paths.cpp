#include "app/app_paths.h"

#include <system_error>

namespace app {

namespace {

namespace fs = std::filesystem;

bool holdsData(const fs::path& dir)
{
    std::error_code ec;
    return fs::is_directory(dir / "Language", ec);
}

} // namespace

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

    const base::WritableDirs writable = base::resolveWritableDirs(programDir, configDirOption, env);
    paths.configDir = writable.configDir;
    paths.tempDir = writable.tempDir;
    return paths;
}

AppPaths currentAppPaths(const fs::path& configDirOption)
{
    return resolveAppPaths(base::programDirectory(), configDirOption, base::Environment::fromProcess());
}

bool ensureConfigDir(const AppPaths& paths)
{
    std::error_code ec;
    fs::create_directories(paths.configDir, ec);
    return fs::is_directory(paths.configDir, ec);
}

} // namespace app
