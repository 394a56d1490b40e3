#include "device/device_description.h"

#include "base/ini_profile.h"

namespace device {

bool writeDeviceDescription(const std::filesystem::path& file, const DeviceDescription& description)
{
    base::IniProfile profile(file);
    for (std::size_t i = 0; i < description.writers.size(); ++i) {
        const DeviceEntry& writer = description.writers[i];
        std::string section = "Device " + std::to_string(i + 1);
        profile.set(section, "Vendor", writer.vendor);
        profile.set(section, "Product", writer.product);
        profile.set(section, "Revision", writer.revision);
    }
    profile.setInt("Current", "Device", description.recorder + 1);
    profile.setInt("Current", "Driver", description.driver + 1);
    profile.set("Version", "Misc", description.versionLine);
    return profile.save().ok();
}

} // namespace device
