#pragma once
#include <array>
#include <cstdint>
#include <string>

// The 14 sense bytes a transport keeps after a CHECK CONDITION (fixed format).
namespace driver {

struct SenseData {
    std::array<std::uint8_t, 14> bytes{};

    std::uint8_t key() const { return bytes[2] & 0x0F; }
    std::uint8_t additionalLength() const { return bytes[7]; }
    std::uint8_t asc() const { return bytes[12]; }
    std::uint8_t ascq() const { return bytes[13]; }

    // NOT READY, operation or long write in progress (04/07, 04/08): the
    // recorder is busy and the command is to be sent again a little later.
    bool isWriteInProgress() const;
};

inline constexpr std::uint8_t kSenseKeyNotReady = 0x02;
inline constexpr std::uint8_t kSenseKeyIllegalRequest = 0x05;
inline constexpr std::uint8_t kSenseKeyUnitAttention = 0x06;
// ILLEGAL REQUEST, COMMAND SEQUENCE ERROR: not while a write session is open.
inline constexpr std::uint8_t kAscCommandSequenceError = 0x2C;
inline constexpr std::uint8_t kAscLogicalUnitNotReady = 0x04; // 2/04/xx: becoming ready, operation in progress

// The log line for a refused command:
// "Error: sense key = %02x,sense code = %02x,qual_code = %02x\r\n".
std::string senseLine(const SenseData& sense);

} // namespace driver
