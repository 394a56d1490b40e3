#include "device/import_drive.h"

#include "device/device_messages.h"

namespace device {

ImportDrive setUpImportDrive(const TransportMaker& makeTransport, int useAspiManager, int reader,
                             base::Prompter& prompter, const base::TextLookup& texts)
{
    ImportDrive drive;
    drive.transport = makeTransport ? makeTransport(useAspiManager) : nullptr;
    if (!drive.transport) {
        prompter.ask(texts.text(kTextTransportCreation), "Sonatrix", base::Buttons::Ok, base::Icon::Information);
        return drive;
    }
    drive.ready = drive.transport->Init(reader, 0) != 0;
    for (const auto& entry : drive.transport->devices())
        drive.deviceList.push_back(deviceListText(entry));
    return drive;
}

} // namespace device
