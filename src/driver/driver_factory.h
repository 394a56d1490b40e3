#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "base/text_lookup.h"
#include "device/driver_choice.h"
#include "driver/cdr_driver.h"

namespace driver {

// A new driver for the choice, with its CD-TEXT capability flag set from the
// choice; null when it cannot be made.
std::unique_ptr<CDRDriver> makeDriver(const device::DriverChoice& choice, const base::TextLookup& texts);

struct DriverCreation {
    std::unique_ptr<CDRDriver> driver;  // null on failure
    std::string errorText;              // message 144 on failure
};

// Makes the recorder driver from the "driver" setting (outside 0-2 is Auto
// Detect) and, for Auto Detect, the drive table's answer for the selected
// recorder's INQUIRY product identification; hands it the transport.
DriverCreation createRecorderDriver(int driverSetting, std::string_view productIdentification,
                                    device::ScsiTransport* transport, const base::TextLookup& texts);

} // namespace driver
