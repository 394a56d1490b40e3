/*
 * Decides at start-up whether to switch to the ASPI manager's virtual recorder and makes sure its
 * drives file exists. chooseStartRecorder runs the pass-through scan for a real writer through
 * chooseFirstStartRecorder, which may set useAspiManager to 1. When it does, CD-TEXT is forced,
 * the config folder is created and the settings are saved.
 */
#include "app/first_start_recorder.h"

#include <system_error>

#include "base/durable_file.h"
#include "device/pass_through_transport.h"

namespace app {

std::string defaultVirtualRecorderConfig()
{
    return "; Sonatrix's virtual drives, reached through its ASPI manager (setting UseASPIManager=1).\n"
           "; Written on the first start because no optical writer was found.\n"
           "; Every burn becomes a disc image (.cue/.bin/.cdt) in image_folder; the written\n"
           "; disc stays readable until the eject, then the drive holds a fresh blank CD-R.\n"
           "[Image Recorder]\n"
           "vendor = SONATRIX\n"
           "product = VIRTUAL CD-RW\n"
           "medium = cd-r\n"
           "capacity = 80\n"
           "image_recorder = yes\n"
           "image_folder = images\n"
           "write_modes = sao, raw\n"
           "speed = 0\n";
}

bool ensureVirtualRecorderConfig(const std::filesystem::path& file)
{
    std::error_code ec;
    // An existing file is kept as it is, so an edited vdrive.ini is not replaced; a failure to
    // create the folder is left in ec and surfaces as a failed write.
    if (std::filesystem::exists(file, ec))
        return true;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    return base::writeFileDurably(file.string(), defaultVirtualRecorderConfig());
}

FirstStartChoice chooseFirstStartRecorder(bool firstStart, int& useAspiManager,
                                          const std::filesystem::path& virtualDriveFile,
                                          const std::function<bool()>& realWriterPresent)
{
    FirstStartChoice choice;
    // Because && stops early, the writer scan runs only on a first start with the ASPI manager
    // off; an empty realWriterPresent counts as no writer found.
    if (firstStart && useAspiManager == 0 && !(realWriterPresent && realWriterPresent())) {
        useAspiManager = 1;
        choice.virtualRecorder = true;
    }
    if (useAspiManager != 0) {
        std::error_code ec;
        const bool existed = std::filesystem::exists(virtualDriveFile, ec);
        // wroteConfig is true only when this call created the file; a file already present gives
        // false even though the ASPI manager is in use.
        choice.wroteConfig = !existed && ensureVirtualRecorderConfig(virtualDriveFile);
    }
    return choice;
}

bool systemHasOpticalWriter()
{
    device::PassThroughTransport transport(device::TransportSettings{});
    // A writer counts only when Init returns non-zero and the transport lists at least one writer.
    return transport.Init(0, 1) != 0 && !transport.writers().empty();
}

FirstStartChoice chooseStartRecorder(const AppPaths& paths, Settings& settings, bool firstStart)
{
    const FirstStartChoice choice = chooseFirstStartRecorder(
        firstStart, settings.useAspiManager, paths.virtualDriveFile(), systemHasOpticalWriter);
    if (choice.virtualRecorder) {
        // The virtual recorder writes CD-TEXT, but no drive table lists it.
        settings.forceCdText = 1;
        // The settings file lives in configDir, so the folder is created before the immediate
        // save; without it, a first start has nowhere to write.
        ensureConfigDir(paths);
        saveSettings(settings, paths);
    }
    return choice;
}

} // namespace app
