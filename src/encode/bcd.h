#pragma once
#include <cstdint>

namespace encode {

// 0-99 become tens in the high nibble and units in the low nibble; any other
// value is kept as its low byte (so 0xA0-0xA2 and 0xAA pass unchanged).
constexpr std::uint8_t toBcd(int value)
{
    if (value >= 0 && value <= 99)
        return static_cast<std::uint8_t>((value / 10) << 4 | value % 10);
    return static_cast<std::uint8_t>(value & 0xFF);
}

// A byte whose two nibbles are both 0-9 gives its decimal value; any other
// byte is returned unchanged.
constexpr int fromBcd(std::uint8_t byte)
{
    int high = byte >> 4;
    int low = byte & 0x0F;
    if (high <= 9 && low <= 9)
        return high * 10 + low;
    return byte;
}

} // namespace encode
