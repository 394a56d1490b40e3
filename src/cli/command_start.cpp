/*
 * Starts the application for a command. On failure it prints the start-up error and returns null;
 * it also notes on stderr when the first start chose the virtual recorder.
 */
#include "cli/command_start.h"

#include <cstdio>
#include <string>

namespace cli {

std::unique_ptr<app::Application> startCommand(const StartOptions& start)
{
    std::string error;
    std::unique_ptr<app::Application> application = app::startUp(start.configDir, error);
    if (!application) {
        std::fprintf(stderr, "sonatrix-cli: %s\n", error.c_str());
        return nullptr;
    }
    if (application->firstStart().virtualRecorder)
        std::fprintf(stderr, "No optical writer found: using the virtual recorder of %s.\n",
                     application->paths().virtualDriveFile().c_str());
    return application;
}

} // namespace cli
