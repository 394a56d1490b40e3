#pragma once

#include "base/prompter.h"
#include "base/text_lookup.h"

namespace device {
class ScsiTransport;
}

// The main window's "Eject CD" and "Close CD-ROM" commands.
namespace driver {

class CDRDriver;

// Both entries are enabled only while the recorder transport and driver exist.
bool trayCommandsEnabled(const device::ScsiTransport* transport, const CDRDriver* driver);

// Opens (ejectCd) or closes (closeCd) the recorder's tray; without a driver
// shows message 136 with the information icon. Returns the driver's
// LoadUnload result, or 0 when there is no driver.
int ejectCd(CDRDriver* driver, const base::TextLookup& texts, base::Prompter& prompter);
int closeCd(CDRDriver* driver, const base::TextLookup& texts, base::Prompter& prompter);

// Message 136, shown by every command that needs a recorder driver when none exists.
void showNoDriver(const base::TextLookup& texts, base::Prompter& prompter);

} // namespace driver
