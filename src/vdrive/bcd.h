#pragma once
#include <cstdint>
#include <optional>

// Binary-coded decimal as the Q sub-channel carries it.
namespace vdrive {

// The value 0-99 of a byte whose two nibbles are decimal digits.
inline std::optional<int> fromBcd(std::uint8_t byte)
{
    int high = byte >> 4;
    int low = byte & 0x0F;
    if (high > 9 || low > 9)
        return std::nullopt;
    return high * 10 + low;
}

inline std::uint8_t toBcd(int value)
{
    return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

} // namespace vdrive
