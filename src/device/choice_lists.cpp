#include "device/choice_lists.h"

#include "device/device_messages.h"

namespace device {

std::vector<std::string> readerTypeNames(const base::TextLookup& texts)
{
    return {texts.text(kMsgReaderGeneric), "Toshiba", "IBM", "NEC", "DEC", "Kodak", "Ricoh", "HP",
            "Philips", "Plextor", "SONY", "YAMAHA"};
}

std::vector<std::string> driverChoiceNames(const base::TextLookup& texts)
{
    return {texts.text(kMsgDriverAutoDetect), texts.text(kMsgDriverMmc), texts.text(kMsgDriverMmcRaw)};
}

} // namespace device
