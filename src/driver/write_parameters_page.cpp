#include "driver/write_parameters_page.h"

namespace driver {

namespace {

constexpr std::uint8_t kPsBit = 0x80;
constexpr std::uint8_t kBufeBit = 0x40;
constexpr std::uint8_t kTestWriteBit = 0x10;
constexpr std::uint8_t kWriteTypeSessionAtOnce = 2;
constexpr std::uint8_t kWriteTypeRaw = 3;

std::uint8_t writeTypeByte(std::uint8_t asRead, WriteParameterFlags flags, std::uint8_t writeType)
{
    std::uint8_t b = asRead & 0xE0;  // bits 5-7 as read
    if (flags.burnProof)
        b |= kBufeBit;
    if (flags.simulate)
        b |= kTestWriteBit;
    return static_cast<std::uint8_t>(b | writeType);
}

} // namespace

void setSessionAtOnceParameters(WriteParametersPage& page, WriteParameterFlags flags)
{
    page[0] &= static_cast<std::uint8_t>(~kPsBit);
    page[2] = writeTypeByte(page[2], flags, kWriteTypeSessionAtOnce);
    page[3] &= 0x3F;  // no multi-session; FP, copy and track mode as read
    page[4] &= 0xF0;  // data block type 0
    page[8] = 0;      // session format CD-DA / CD-ROM
}

void setRawParameters(WriteParametersPage& page, WriteParameterFlags flags, std::uint8_t dataBlockType)
{
    page[0] &= static_cast<std::uint8_t>(~kPsBit);
    page[2] = writeTypeByte(page[2], flags, kWriteTypeRaw);
    page[3] = 0;
    page[4] = dataBlockType & 0x0F;
    page[8] = 0;
}

} // namespace driver
