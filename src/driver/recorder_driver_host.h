#pragma once
#include <memory>

#include "base/notifier.h"
#include "base/text_lookup.h"
#include "device/recorder_setup.h"
#include "driver/cdr_driver.h"

namespace driver {

// Where the main window's recorder driver lives: the device set-up asks it to
// make the driver for the chosen recorder (message 144 is the set-up's when
// this fails) and to drop it before the transport goes.
class RecorderDriverHost final : public device::DriverHost {
public:
    explicit RecorderDriverHost(const base::TextLookup& texts) : texts_(texts) {}

    bool makeDriver(const device::DriverChoice& choice, device::ScsiTransport& transport) override;
    void destroyDriver() override { driver_.reset(); }

    // Null while no recorder driver exists.
    CDRDriver* driver() const { return driver_.get(); }
    // The log window for the drivers' sense lines; applies to later drivers too.
    void setLogWindow(base::Notifier* log);

private:
    const base::TextLookup& texts_;
    std::unique_ptr<CDRDriver> driver_;
    base::Notifier* log_ = nullptr;
};

} // namespace driver
