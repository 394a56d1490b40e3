#pragma once
#include <cstdint>
#include <span>

// A bit-by-bit CRC-16 (polynomial 0x1021, initial 0), written independently of
// the table-driven one under test.
inline std::uint16_t bitwiseCrc16(std::span<const std::uint8_t> bytes)
{
    std::uint16_t crc = 0;
    for (std::uint8_t byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = ((byte >> bit) & 1) != 0;
            const bool top = (crc & 0x8000) != 0;
            crc = static_cast<std::uint16_t>(crc << 1);
            if (in != top)
                crc ^= 0x1021;
        }
    }
    return crc;
}
