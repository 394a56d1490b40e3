#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "base/scsi_exchange.h"

// Sense data of the refusals the drive gives (sense key, ASC, ASCQ).
namespace vdrive {

struct Sense {
    std::uint8_t key = 0;
    std::uint8_t asc = 0;
    std::uint8_t ascq = 0;
    bool operator==(const Sense&) const = default;
};

namespace sense {
inline constexpr Sense kNoSense{0x0, 0x00, 0x00};
inline constexpr Sense kBecomingReady{0x2, 0x04, 0x01};
inline constexpr Sense kOperationInProgress{0x2, 0x04, 0x07};
inline constexpr Sense kLongWriteInProgress{0x2, 0x04, 0x08};
inline constexpr Sense kMediumNotPresent{0x2, 0x3A, 0x00};
inline constexpr Sense kMediumNotPresentTrayOpen{0x2, 0x3A, 0x02};
inline constexpr Sense kWriteError{0x3, 0x0C, 0x00};
inline constexpr Sense kLossOfStreaming{0x3, 0x0C, 0x09};
inline constexpr Sense kUnrecoveredReadError{0x3, 0x11, 0x00};
inline constexpr Sense kLecUncorrectable{0x3, 0x11, 0x05};
inline constexpr Sense kInvalidOpcode{0x5, 0x20, 0x00};
inline constexpr Sense kParameterListLengthError{0x5, 0x1A, 0x00};
inline constexpr Sense kLbaOutOfRange{0x5, 0x21, 0x00};
inline constexpr Sense kInvalidAddressForWrite{0x5, 0x21, 0x02};
inline constexpr Sense kInvalidFieldInCdb{0x5, 0x24, 0x00};
inline constexpr Sense kLogicalUnitNotSupported{0x5, 0x25, 0x00};
inline constexpr Sense kInvalidFieldInParameterList{0x5, 0x26, 0x00};
inline constexpr Sense kCommandSequenceError{0x5, 0x2C, 0x00};
inline constexpr Sense kIncompatibleMedium{0x5, 0x30, 0x00};
inline constexpr Sense kSavingNotSupported{0x5, 0x39, 0x00};
inline constexpr Sense kMediumRemovalPrevented{0x5, 0x53, 0x02};
inline constexpr Sense kIllegalModeForTrack{0x5, 0x64, 0x00};
inline constexpr Sense kMediumMayHaveChanged{0x6, 0x28, 0x00};
inline constexpr Sense kPowerOnReset{0x6, 0x29, 0x00};
} // namespace sense

// GOOD status with the number of bytes moved.
base::ScsiResult goodResult(std::size_t transferred = 0);
// CHECK CONDITION with fixed-format (70h) sense data, additional length 10.
base::ScsiResult checkCondition(Sense sense);
// The data-in phase of a reply: as much of data as the allocation length
// asks for. A host buffer that cannot take it fails with 5/24/00 rather than
// getting part of it with GOOD status.
base::ScsiResult replyData(std::span<const std::uint8_t> data, std::size_t allocation, std::span<std::uint8_t> buffer);
// "02/04/08" style text for reports.
std::string formatSense(Sense sense);

} // namespace vdrive
