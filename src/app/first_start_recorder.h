#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "app/app_paths.h"
#include "app/settings.h"

namespace app {

// The recorder a new installation starts with. On a machine without an
// optical writer, the first start selects the virtual recorder: a drive of
// vdrive.ini in image-recorder mode (a fresh blank CD-R after every burn,
// each burn recorded as a cue/bin image under "images" beside vdrive.ini),
// reached through Sonatrix's ASPI manager ("UseASPIManager" 1).

// The vdrive.ini written when none exists.
std::string defaultVirtualRecorderConfig();

// Writes the default vdrive.ini when the file does not exist yet (creating
// its folder); true when the file exists afterwards.
bool ensureVirtualRecorderConfig(const std::filesystem::path& file);

struct FirstStartChoice {
    bool virtualRecorder = false; // "UseASPIManager" was set to 1
    bool wroteConfig = false;     // the default vdrive.ini was written
};

// On the first start (no settings file yet) with "UseASPIManager" 0 and no
// optical writer found by the pass-through scan, switches to the ASPI
// manager. Whenever the ASPI manager is in use afterwards, a missing
// vdrive.ini is replaced by the default one.
FirstStartChoice chooseFirstStartRecorder(bool firstStart, int& useAspiManager,
                                          const std::filesystem::path& virtualDriveFile,
                                          const std::function<bool()>& realWriterPresent);

// The pass-through scan: true when the system has an optical writer.
bool systemHasOpticalWriter();

// The recorder a start begins with: on the first start (no settings file
// before loadSettings) of a machine without an optical writer the virtual
// recorder of vdrive.ini is chosen ("UseASPIManager" 1, with "ForceCDText" 1
// because it writes CD-TEXT; saved at once), and
// while the ASPI manager is in use a missing vdrive.ini is written with the
// default image recorder.
FirstStartChoice chooseStartRecorder(const AppPaths& paths, Settings& settings, bool firstStart);

} // namespace app
