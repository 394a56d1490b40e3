#pragma once
#include <functional>
#include <memory>

#include "base/prompter.h"
#include "base/text_lookup.h"
#include "device/scsi_transport.h"

namespace device {

// Makes the transport for a "UseASPIManager" value; nullptr when it cannot
// be made. Replaceable so that the device set-up can run on stand-ins.
using TransportMaker = std::function<std::unique_ptr<ScsiTransport>(int useAspiManager)>;

// The transport choice: the operating system's pass-through when
// "UseASPIManager" is 0, the ASPI manager otherwise.
std::unique_ptr<ScsiTransport> makeTransport(int useAspiManager, const TransportSettings& settings,
                                             base::Prompter& prompter, const base::TextLookup& texts);

// A maker bound to the settings, prompter and texts (which must outlive it).
TransportMaker transportMaker(TransportSettings settings, base::Prompter& prompter, const base::TextLookup& texts);

} // namespace device
