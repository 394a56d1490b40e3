#pragma once
#include <array>
#include <string_view>

// Writing speed: the "BurnSpeed" setting (0-5) indexes a table of speed
// factors (multiples of 1x = 177 kB/s); 0 in a table means the maximum.
namespace driver {

using SpeedTable = std::array<int, 6>;

inline constexpr SpeedTable kSessionAtOnceSpeeds = {1, 2, 4, 8, 12, 0};
inline constexpr SpeedTable kRawSpeeds = {1, 2, 4, 8, 0, 0};

// A "BurnSpeed" outside 0-5 is taken as 0.
int normalizedBurnSpeed(int burnSpeed);
int speedFactor(const SpeedTable& table, int burnSpeed);
// The table of a driver by its name: "RAW" has the raw writer's, every other
// name the session-at-once writer's.
const SpeedTable& speedTableFor(std::string_view driverName);

} // namespace driver
