#include "driver/command_blocks.h"

#include "base/byte_order.h"

namespace driver::cdb {

namespace {

CommandBlock make(std::uint8_t opcode, std::size_t length)
{
    CommandBlock c;
    c.length = length;
    c.bytes[0] = opcode;
    return c;
}

std::span<std::uint8_t> bytesOf(CommandBlock& c) { return {c.bytes.data(), c.bytes.size()}; }

} // namespace

CommandBlock testUnitReady() { return make(kTestUnitReady, 6); }

CommandBlock startStopUnit(bool unload)
{
    CommandBlock c = make(kStartStopUnit, 6);
    c.bytes[4] = unload ? 0x02 : 0x03;
    return c;
}

CommandBlock synchronizeCache() { return make(kSynchronizeCache, 10); }

CommandBlock modeSense10(std::uint8_t page, std::uint16_t allocationLength)
{
    CommandBlock c = make(kModeSense10, 10);
    c.bytes[2] = page & 0x3F;
    base::putBe16(bytesOf(c), 7, allocationLength);
    return c;
}

CommandBlock modeSelect10(std::uint16_t parameterListLength)
{
    CommandBlock c = make(kModeSelect10, 10);
    c.bytes[1] = 0x10;  // PF
    base::putBe16(bytesOf(c), 7, parameterListLength);
    return c;
}

CommandBlock setCdSpeed(int factor)
{
    CommandBlock c = make(kSetCdSpeed, 12);
    base::putBe16(bytesOf(c), 2, 0xFFFF);  // read speed: maximum
    const std::uint32_t kbPerSecond = factor == 0 ? 0xFFFFu : static_cast<std::uint32_t>(factor) * 177u;
    base::putBe16(bytesOf(c), 4, kbPerSecond);
    return c;
}

CommandBlock readDiscInformation()
{
    CommandBlock c = make(kReadDiscInformation, 10);
    base::putBe16(bytesOf(c), 7, kDiscInformationLength);
    return c;
}

CommandBlock sendOpcInformation()
{
    CommandBlock c = make(kSendOpcInformation, 10);
    c.bytes[1] = 0x01;  // DoOPC
    return c;
}

CommandBlock readTrackInformation()
{
    CommandBlock c = make(kReadTrackInformation, 10);
    c.bytes[1] = 0x01;  // the address field is a track number
    base::putBe32(bytesOf(c), 2, 0x000000FF);  // the invisible (next) track
    base::putBe16(bytesOf(c), 7, kTrackInformationLength);
    return c;
}

CommandBlock blank(bool full)
{
    CommandBlock c = make(kBlank, 12);
    c.bytes[1] = static_cast<std::uint8_t>(0x10 | (full ? 0x00 : 0x01));  // IMMED + blanking type
    return c;
}

CommandBlock write10(std::int32_t lba, std::uint16_t blocks)
{
    CommandBlock c = make(kWrite10, 10);
    base::putBe32(bytesOf(c), 2, static_cast<std::uint32_t>(lba));
    base::putBe16(bytesOf(c), 7, blocks);
    return c;
}

CommandBlock sendCueSheet(std::uint32_t length)
{
    CommandBlock c = make(kSendCueSheet, 10);
    base::putBe24(bytesOf(c), 6, length);
    return c;
}

} // namespace driver::cdb
