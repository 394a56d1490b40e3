#include "device/command_timeouts.h"

namespace device {

namespace {

constexpr std::uint8_t kStartStopUnit = 0x1B;
constexpr std::uint8_t kWrite10 = 0x2A;
constexpr std::uint8_t kWriteAndVerify10 = 0x2E;
constexpr std::uint8_t kSynchronizeCache = 0x35;
constexpr std::uint8_t kSendOpcInformation = 0x54;
constexpr std::uint8_t kModeSelect10 = 0x55;
constexpr std::uint8_t kReserveTrack = 0x53;
constexpr std::uint8_t kCloseTrackSession = 0x5B;
constexpr std::uint8_t kSendCueSheet = 0x5D;
constexpr std::uint8_t kBlank = 0xA1;
constexpr std::uint8_t kWrite12 = 0xAA;
constexpr std::uint8_t kBlankImmediate = 0x10; // byte 1, bit 4

} // namespace

std::uint32_t commandTimeoutMs(std::span<const std::uint8_t> cdb)
{
    if (cdb.empty())
        return kShortCommandTimeoutMs;
    switch (cdb[0]) {
    case kSynchronizeCache:
    case kCloseTrackSession:
        return kFinishingCommandTimeoutMs;
    case kBlank:
        return cdb.size() > 1 && (cdb[1] & kBlankImmediate) != 0 ? kWriteCommandTimeoutMs
                                                                  : kFinishingCommandTimeoutMs;
    case kWrite10:
    case kWrite12:
    case kWriteAndVerify10:
    case kSendCueSheet:
    case kSendOpcInformation:
    case kModeSelect10:
    case kReserveTrack:
    case kStartStopUnit:
        return kWriteCommandTimeoutMs;
    default:
        return kShortCommandTimeoutMs;
    }
}

} // namespace device
