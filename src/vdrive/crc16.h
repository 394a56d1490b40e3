#pragma once
#include <cstdint>
#include <span>

namespace vdrive {

// CRC-16 with the CCITT polynomial x^16 + x^12 + x^5 + 1, most significant
// bit first, initial value 0: the check of the Q sub-channel and of CD-TEXT
// packs. Computed bit by bit, independently of any table-driven encoder.
std::uint16_t crc16(std::span<const std::uint8_t> bytes);

} // namespace vdrive
