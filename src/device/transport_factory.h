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

// The same with the prompter chosen by the caller: work on a worker thread
// passes one that holds the set-up messages for the window to show.
using PromptingTransportMaker =
    std::function<std::unique_ptr<ScsiTransport>(int useAspiManager, base::Prompter& prompter)>;

// The transport choice: the operating system's pass-through when
// "UseASPIManager" is 0, the ASPI manager otherwise.
std::unique_ptr<ScsiTransport> makeTransport(int useAspiManager, const TransportSettings& settings,
                                             base::Prompter& prompter, const base::TextLookup& texts);

// A maker bound to the settings, prompter and texts (which must outlive it).
TransportMaker transportMaker(TransportSettings settings, base::Prompter& prompter, const base::TextLookup& texts);
// A maker bound to the settings and texts (which must outlive it).
PromptingTransportMaker promptingTransportMaker(TransportSettings settings, const base::TextLookup& texts);

} // namespace device
