#include "vdrive/command_table.h"

namespace vdrive {

namespace {

constexpr std::uint8_t kAll = 0xFF;
// Control byte: bits 6-7 are the vendor's; link, flag, NACA and the rest are refused.
constexpr std::uint8_t kVendorControlBits = 0xC0;
constexpr std::uint8_t kNoLun = 0x1F;

constexpr unsigned kMedium = kTouchesMedium;
constexpr unsigned kWrite = kWriterOnly | kTouchesMedium;

// Byte 0 and the last byte are not read from `defined`.
constexpr CommandSpec kCommands[] = {
    {op::kTestUnitReady, 6, kMedium, {kAll, 0, 0, 0, 0, kAll}},
    {op::kRequestSense, 6, kNoAttention, {kAll, 0, 0, 0, kAll, kAll}},
    {op::kInquiry, 6, kNoAttention, {kAll, 0x01, kAll, kAll, kAll, kAll}},
    {op::kStartStopUnit, 6, kWritePath, {kAll, 0x01, 0, 0, 0xF3, kAll}},
    {op::kPreventAllowMediumRemoval, 6, 0, {kAll, 0, 0, 0, 0x03, kAll}},
    {op::kReadCapacity, 10, kMedium, {kAll, 0, kAll, kAll, kAll, kAll, 0, 0, 0x01, kAll}},
    {op::kRead10, 10, kMedium, {kAll, 0x18, kAll, kAll, kAll, kAll, 0, kAll, kAll, kAll}},
    {op::kWrite10, 10, kWrite, {kAll, 0x18, kAll, kAll, kAll, kAll, 0, kAll, kAll, kAll}},
    {op::kSynchronizeCache, 10, kMedium, {kAll, 0x02, kAll, kAll, kAll, kAll, 0, kAll, kAll, kAll}},
    {op::kReadSubChannel, 10, kMedium, {kAll, 0x02, 0x40, kAll, 0, 0, kAll, kAll, kAll, kAll}},
    {op::kReadToc, 10, kMedium, {kAll, 0x02, 0x0F, 0, 0, 0, kAll, kAll, kAll, kAll}},
    {op::kGetConfiguration, 10, kNoAttention, {kAll, 0x03, kAll, kAll, 0, 0, 0, kAll, kAll, kAll}},
    {op::kGetEventStatusNotification, 10, kNoAttention, {kAll, 0x01, 0, 0, kAll, 0, 0, kAll, kAll, kAll}},
    {op::kReadDiscInformation, 10, kMedium, {kAll, 0, 0, 0, 0, 0, 0, kAll, kAll, kAll}},
    {op::kReadTrackInformation, 10, kMedium, {kAll, 0x03, kAll, kAll, kAll, kAll, 0, kAll, kAll, kAll}},
    {op::kSendOpcInformation, 10, kWriterOnly | kWritePath, {kAll, 0x01, 0, 0, 0, 0, 0, kAll, kAll, kAll}},
    {op::kModeSelect10, 10, kWritePath, {kAll, 0x11, 0, 0, 0, 0, 0, kAll, kAll, kAll}},
    {op::kModeSense10, 10, 0, {kAll, 0x08, kAll, kAll, 0, 0, 0, kAll, kAll, kAll}},
    {op::kCloseTrackSession, 10, kWrite, {kAll, 0x01, 0x03, 0, kAll, kAll, 0, 0, 0, kAll}},
    {op::kReadBufferCapacity, 10, kWriterOnly, {kAll, 0x01, 0, 0, 0, 0, 0, kAll, kAll, kAll}},
    {op::kSendCueSheet, 10, kWrite, {kAll, 0, 0, 0, 0, 0, kAll, kAll, kAll, kAll}},
    {op::kBlank, 12, kWrite, {kAll, 0x17, kAll, kAll, kAll, kAll, 0, 0, 0, 0, 0, kAll}},
    {op::kPlayAudio12, 12, kMedium, {kAll, 0, kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll, 0, kAll}},
    {op::kReadCdMsf, 12, kMedium, {kAll, 0x1E, 0, kAll, kAll, kAll, kAll, kAll, kAll, 0xFE, 0x07, kAll}},
    {op::kSetCdSpeed, 12, 0, {kAll, 0x03, kAll, kAll, kAll, kAll, 0, 0, 0, 0, 0, kAll}},
    {op::kMechanismStatus, 12, 0, {kAll, 0, 0, 0, 0, 0, 0, 0, kAll, kAll, 0, kAll}},
    {op::kReadCd, 12, kMedium, {kAll, 0x1E, kAll, kAll, kAll, kAll, kAll, kAll, kAll, 0xFE, 0x07, kAll}},
    // Vendor audio reads: only the LUN field is checked.
    {op::kReadCddaNec, 10, kMedium, {kAll, kNoLun, kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll}},
    {op::kReadCddaPlextor, 12, kMedium,
     {kAll, kNoLun, kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll}},
};

} // namespace

const CommandSpec* findCommand(std::uint8_t opcode)
{
    for (const auto& c : kCommands)
        if (c.opcode == opcode)
            return &c;
    return nullptr;
}

std::optional<Sense> checkCdb(const CommandSpec& command, std::span<const std::uint8_t> cdb)
{
    if (cdb.size() < command.length)
        return sense::kInvalidFieldInCdb;
    if (namesOtherLun(cdb))
        return sense::kLogicalUnitNotSupported;
    std::size_t control = command.length - 1u;
    for (std::size_t i = 1; i < control; ++i)
        if ((cdb[i] & ~command.defined[i]) != 0)
            return sense::kInvalidFieldInCdb;
    if ((cdb[control] & ~kVendorControlBits) != 0)
        return sense::kInvalidFieldInCdb;
    return std::nullopt;
}

} // namespace vdrive
