#include "driver/recorder_driver_host.h"

#include "driver/driver_factory.h"

namespace driver {

bool RecorderDriverHost::makeDriver(const device::DriverChoice& choice, device::ScsiTransport& transport)
{
    driver_ = driver::makeDriver(choice, texts_);
    if (!driver_)
        return false;
    driver_->setTransport(&transport);
    driver_->setLogWindow(log_);
    return true;
}

void RecorderDriverHost::setLogWindow(base::Notifier* log)
{
    log_ = log;
    if (driver_)
        driver_->setLogWindow(log);
}

} // namespace driver
