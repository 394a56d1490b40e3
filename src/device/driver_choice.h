#pragma once
#include <string_view>

#include "device/drive_table.h"

namespace device {

// The "driver" setting: 0 Auto Detect, 1 SCSI-3 MMC, 2 SCSI-3 MMC(Raw Mode).
inline constexpr int kDriverAutoDetect = 0;
inline constexpr int kDriverMmc = 1;
inline constexpr int kDriverRaw = 2;

// Which recorder driver a recorder gets.
enum class DriverKind { Mmc, Raw };

struct DriverChoice {
    DriverKind kind = DriverKind::Mmc;
    bool cdTextCapable = false;       // only for a session-at-once model of the CD-TEXT list
    bool autoDetected = false;        // made from the drive table
    DriveClass tableAnswer = DriveClass::NotListed; // the table's answer (Auto Detect only)
};

// A "driver" value outside 0-2 is Auto Detect.
int normalizedDriverSetting(int driverSetting);

// The driver for the selected recorder: Auto Detect looks the product
// identification up in the drive table (raw models get the raw driver,
// everything else the MMC driver); the two fixed choices never claim CD-TEXT.
DriverChoice chooseDriver(int driverSetting, std::string_view productIdentification);

// "MMC" or "RAW", the drivers' own names.
std::string_view driverName(DriverKind kind);

} // namespace device
