#pragma once
#include <memory>

#include "base/text_lookup.h"
#include "device/recorder_setup.h"
#include "driver/cdr_driver.h"

namespace burn {

// Keeps the recorder driver the device set-up asks for: the driver for the
// chosen kind, with its CD-TEXT capability, talking through the transport.
class RecorderDriverHost final : public device::DriverHost {
public:
    explicit RecorderDriverHost(const base::TextLookup& texts) : texts_(texts) {}

    bool makeDriver(const device::DriverChoice& choice, device::ScsiTransport& transport) override;
    void destroyDriver() override { driver_.reset(); }

    driver::CDRDriver* driver() const { return driver_.get(); }

private:
    const base::TextLookup& texts_;
    std::unique_ptr<driver::CDRDriver> driver_;
};

} // namespace burn
