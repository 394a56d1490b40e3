#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace burn {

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

} // namespace burn
