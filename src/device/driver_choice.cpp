#include "device/driver_choice.h"

namespace device {

int normalizedDriverSetting(int driverSetting)
{
    return driverSetting < kDriverAutoDetect || driverSetting > kDriverRaw ? kDriverAutoDetect : driverSetting;
}

DriverChoice chooseDriver(int driverSetting, std::string_view productIdentification)
{
    DriverChoice choice;
    switch (normalizedDriverSetting(driverSetting)) {
    case kDriverMmc:
        choice.kind = DriverKind::Mmc;
        break;
    case kDriverRaw:
        choice.kind = DriverKind::Raw;
        break;
    default:
        choice.autoDetected = true;
        choice.tableAnswer = lookupDrive(productIdentification);
        choice.kind = choice.tableAnswer == DriveClass::Raw ? DriverKind::Raw : DriverKind::Mmc;
        choice.cdTextCapable = choice.tableAnswer == DriveClass::SessionAtOnceCdText;
        break;
    }
    return choice;
}

std::string_view driverName(DriverKind kind)
{
    return kind == DriverKind::Raw ? "RAW" : "MMC";
}

} // namespace device
