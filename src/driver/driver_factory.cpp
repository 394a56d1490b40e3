#include "driver/driver_factory.h"

#include <new>

#include "driver/driver_messages.h"
#include "driver/mmc_driver.h"
#include "driver/raw_driver.h"
#include "device/device_messages.h"

namespace driver {

std::unique_ptr<CDRDriver> makeDriver(const device::DriverChoice& choice, const base::TextLookup& texts)
{
    try {
        std::unique_ptr<CDRDriver> made;
        if (choice.kind == device::DriverKind::Raw)
            made = std::make_unique<RawDriver>(texts);
        else
            made = std::make_unique<MmcDriver>(texts);
        made->cdTextCapable = choice.cdTextCapable ? 1 : 0;
        return made;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

DriverCreation createRecorderDriver(int driverSetting, std::string_view productIdentification,
                                    device::ScsiTransport* transport, const base::TextLookup& texts)
{
    DriverCreation creation;
    creation.driver = makeDriver(device::chooseDriver(driverSetting, productIdentification), texts);
    if (!creation.driver) {
        creation.errorText = texts.text(device::kTextDriverCreationError);
        return creation;
    }
    creation.driver->setTransport(transport);
    return creation;
}

} // namespace driver
