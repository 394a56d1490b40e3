#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/prompter.h"
#include "base/text_lookup.h"
#include "device/scsi_transport.h"
#include "device/transport_factory.h"

namespace device {

// The import dialog's own reader transport, opened on the table of all CD
// devices (writers included).
struct ImportDrive {
    std::unique_ptr<ScsiTransport> transport; // nullptr when it could not be made (message 143)
    bool ready = false;                       // Init succeeded
    std::vector<std::string> deviceList;      // one text per CD device: vendor, product, "(h:t:l)"
};

ImportDrive setUpImportDrive(const TransportMaker& makeTransport, int useAspiManager, int reader,
                             base::Prompter& prompter, const base::TextLookup& texts);

} // namespace device
