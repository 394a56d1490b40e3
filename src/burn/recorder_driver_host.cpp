#include "burn/recorder_driver_host.h"

#include "driver/driver_factory.h"

namespace burn {

bool RecorderDriverHost::makeDriver(const device::DriverChoice& choice, device::ScsiTransport& transport)
{
    driver_ = driver::makeDriver(choice, texts_);
    if (!driver_)
        return false;
    driver_->setTransport(&transport);
    return true;
}

} // namespace burn
