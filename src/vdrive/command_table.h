#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "vdrive/sense.h"

// The commands the drive knows, each stated once: its opcode, CDB length,
// how it meets a busy or shared drive, and which bits of its CDB the MMC-3
// layout defines. Every other bit is reserved and refused.
namespace vdrive {

namespace op {
enum : std::uint8_t {
    kTestUnitReady = 0x00,
    kRequestSense = 0x03,
    kInquiry = 0x12,
    kStartStopUnit = 0x1B,
    kPreventAllowMediumRemoval = 0x1E,
    kReadCapacity = 0x25,
    kRead10 = 0x28,
    kWrite10 = 0x2A,
    kSynchronizeCache = 0x35,
    kReadSubChannel = 0x42,
    kReadToc = 0x43,
    kGetConfiguration = 0x46,
    kGetEventStatusNotification = 0x4A,
    kReadDiscInformation = 0x51,
    kReadTrackInformation = 0x52,
    kSendOpcInformation = 0x54,
    kModeSelect10 = 0x55,
    kModeSense10 = 0x5A,
    kCloseTrackSession = 0x5B,
    kReadBufferCapacity = 0x5C,
    kSendCueSheet = 0x5D,
    kBlank = 0xA1,
    kPlayAudio12 = 0xA5,
    kReadCdMsf = 0xB9,
    kSetCdSpeed = 0xBB,
    kMechanismStatus = 0xBD,
    kReadCd = 0xBE,
    kReadCddaNec = 0xD4,
    kReadCddaPlextor = 0xD8,
};
} // namespace op

enum CommandTrait : unsigned {
    kWriterOnly = 1u << 0,      // only a recorder knows it
    kTouchesMedium = 1u << 1,   // NOT READY while the drive is busy or another host is writing
    kWritePath = 1u << 2,       // NOT READY while another host is writing
    kNoAttention = 1u << 3,     // never reports (nor clears) a UNIT ATTENTION
};

struct CommandSpec {
    std::uint8_t opcode;
    std::uint8_t length;       // 6, 10 or 12
    unsigned traits;
    // The bits each CDB byte defines (the opcode byte and the control byte
    // are checked apart); the LUN field of byte 1 (bits 5-7) is never among them.
    std::array<std::uint8_t, 12> defined;

    bool has(CommandTrait trait) const { return (traits & trait) != 0; }
};

// The command of an opcode, or nullptr.
const CommandSpec* findCommand(std::uint8_t opcode);

// Why the drive refuses the CDB before looking at what it asks: a CDB
// shorter than the command (5/24/00), a logical unit other than 0 in byte 1
// (5/25/00), a reserved bit set, or the control byte's link, flag or NACA
// bit (5/24/00). Nothing when the CDB is well formed.
std::optional<Sense> checkCdb(const CommandSpec& command, std::span<const std::uint8_t> cdb);

// Whether byte 1 of the CDB names a logical unit other than 0.
inline bool namesOtherLun(std::span<const std::uint8_t> cdb)
{
    return cdb.size() > 1 && (cdb[1] & 0xE0) != 0;
}

} // namespace vdrive
