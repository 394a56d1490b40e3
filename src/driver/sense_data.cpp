#include "driver/sense_data.h"

#include <cstdio>

namespace driver {

bool SenseData::isWriteInProgress() const
{
    return key() == kSenseKeyNotReady && additionalLength() >= 6 && asc() == 0x04
        && (ascq() == 0x07 || ascq() == 0x08);
}

std::string senseLine(const SenseData& sense)
{
    char line[96];
    std::snprintf(line, sizeof line, "Error: sense key = %02x,sense code = %02x,qual_code = %02x\r\n",
                  static_cast<unsigned>(sense.key()), static_cast<unsigned>(sense.asc()),
                  static_cast<unsigned>(sense.ascq()));
    return line;
}

} // namespace driver
