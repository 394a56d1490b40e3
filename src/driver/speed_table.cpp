#include "driver/speed_table.h"

namespace driver {

int normalizedBurnSpeed(int burnSpeed)
{
    return burnSpeed < 0 || burnSpeed >= static_cast<int>(kSessionAtOnceSpeeds.size()) ? 0 : burnSpeed;
}

int speedFactor(const SpeedTable& table, int burnSpeed)
{
    return table[static_cast<std::size_t>(normalizedBurnSpeed(burnSpeed))];
}

const SpeedTable& speedTableFor(std::string_view driverName)
{
    return driverName == "RAW" ? kRawSpeeds : kSessionAtOnceSpeeds;
}

} // namespace driver
