#pragma once
#include <cstdint>
#include <span>

namespace encode {

// CRC-16 with the CCITT polynomial 0x1021, most significant bit first,
// initial value 0, no final inversion (the sub-channel Q CRC and the CD-TEXT
// pack CRC invert it where they store it).
std::uint16_t crc16(std::span<const std::uint8_t> bytes);

} // namespace encode
