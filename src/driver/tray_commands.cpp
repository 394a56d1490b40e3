#include "driver/tray_commands.h"

#include "driver/cdr_driver.h"
#include "driver/driver_messages.h"

namespace driver {

namespace {

int loadUnload(CDRDriver* driver, bool unload, const base::TextLookup& texts, base::Prompter& prompter)
{
    if (!driver) {
        showNoDriver(texts, prompter);
        return 0;
    }
    return driver->LoadUnload(unload);
}

} // namespace

bool trayCommandsEnabled(const device::ScsiTransport* transport, const CDRDriver* driver)
{
    return transport != nullptr && driver != nullptr;
}

int ejectCd(CDRDriver* driver, const base::TextLookup& texts, base::Prompter& prompter)
{
    return loadUnload(driver, true, texts, prompter);
}

int closeCd(CDRDriver* driver, const base::TextLookup& texts, base::Prompter& prompter)
{
    return loadUnload(driver, false, texts, prompter);
}

void showNoDriver(const base::TextLookup& texts, base::Prompter& prompter)
{
    prompter.ask(texts.text(kTextNoDriver), "Sonatrix", base::Buttons::Ok, base::Icon::Information);
}

} // namespace driver
