#pragma once
#include <filesystem>

namespace device {

// The settings a transport works with, handed in by the application layer.
struct TransportSettings {
    int cdRomType = 0;   // "CDRomType": selects the audio read command
    int retryTimes = 5;  // "RetryTimes": attempts of pass-through identification and reads
    // The ASPI manager to load; empty: the one in the program directory.
    std::filesystem::path aspiLibrary;
    // The virtual-drive configuration the ASPI manager presents; empty: the
    // manager's own default.
    std::filesystem::path virtualDriveConfiguration;
};

// "RetryTimes" below 1 means the default of 5.
inline int effectiveRetryTimes(int retryTimes)
{
    return retryTimes < 1 ? 5 : retryTimes;
}

} // namespace device
