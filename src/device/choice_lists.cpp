#include "device/choice_lists.h"

#include "device/device_messages.h"

namespace device {

std::vector<std::string> readerTypeNames(const base::TextLookup& texts)
{
    return {texts.text(kTextReaderGeneric), "Toshiba", "IBM", "NEC", "DEC", "Kodak", "Ricoh", "HP",
            "Philips", "Plextor", "SONY", "YAMAHA"};
}

std::vector<std::string> driverChoiceNames(const base::TextLookup& texts)
{
    return {texts.text(kTextDriverAutoDetect), texts.text(kTextDriverMmc), texts.text(kTextDriverRaw)};
}

} // namespace device
