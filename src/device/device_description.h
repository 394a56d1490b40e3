#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "device/device_entry.h"

namespace device {

// What device.txt records: every writer as "Device N" (1-based) with its
// INQUIRY texts as stored, the chosen recorder and driver (1-based) under
// "Current", and the version line under "Version". The file is only written,
// never read by the program: other sections (writers found by an earlier run,
// the language entry) stay as they are.
struct DeviceDescription {
    std::vector<DeviceEntry> writers;
    int recorder = 0; // the "recorder" setting
    int driver = 0;   // the "driver" setting
    std::string versionLine;
};

// False when the file could not be written.
bool writeDeviceDescription(const std::filesystem::path& file, const DeviceDescription& description);

} // namespace device
