#include "cli/recorder_settings.h"

#include <cstdio>
#include <filesystem>

#include "app/recorder_session.h"

namespace cli {

app::Settings loadRecorderSettings(const app::AppPaths& paths)
{
    const bool firstStart = !std::filesystem::exists(paths.settingsFile());
    app::Settings settings = app::loadSettings(paths);
    if (app::chooseStartRecorder(paths, settings, firstStart).virtualRecorder)
        std::fprintf(stderr, "No optical writer found: using the virtual recorder of %s.\n",
                     paths.virtualDriveFile().c_str());
    return settings;
}

} // namespace cli
