#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "device/scsi_commands.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ScsiCommands, ReadyMadeCommandBlocks)
{
    EXPECT_EQ(device::ejectCdb(), (Bytes{0x1B, 0, 0, 0, 0x02, 0}));
    EXPECT_EQ(device::stopUnitCdb(), (Bytes{0x1B, 0, 0, 0, 0, 0}));
    EXPECT_EQ(device::playAudioCdb(0x00012345, 0x00012345 + 0x1000),
              (Bytes{0xA5, 0, 0x00, 0x01, 0x23, 0x45, 0x00, 0x00, 0x10, 0x00, 0, 0}));
    EXPECT_EQ(device::readTocCdb(1), (Bytes{0x43, 0x02, 0, 0, 0, 0, 0, 0x03, 0x24, 0}));
    // Any flag other than 1 asks for LBA addresses.
    EXPECT_EQ(device::readTocCdb(0), (Bytes{0x43, 0x00, 0, 0, 0, 0, 0, 0x03, 0x24, 0}));
    EXPECT_EQ(device::readTocCdb(2), device::readTocCdb(0));
    EXPECT_EQ(device::inquiryCdb(), (Bytes{0x12, 0, 0, 0, 0x64, 0}));
    EXPECT_EQ(device::modeSense10Cdb(0x2A, 140), (Bytes{0x5A, 0, 0x2A, 0, 0, 0, 0, 0x00, 0x8C, 0}));
}

struct ReadCase {
    int type;
    Bytes expected; // LUN 3, LBA 0x12345678 (sent as its low 24 bits), 10 blocks
};

class ReadCddaCommand : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadCddaCommand, DependsOnTheReaderType)
{
    EXPECT_EQ(device::readCddaCdb(GetParam().type, 3, 0x12345678, 10), GetParam().expected);
}

const Bytes kReadCd{0xBE, 0x60, 0x00, 0x34, 0x56, 0x78, 0x00, 0x00, 0x0A, 0x10, 0x00, 0x00};
const Bytes kRead10{0x28, 0x60, 0x00, 0x34, 0x56, 0x78, 0x00, 0x00, 0x0A, 0x00};
const Bytes kNec{0xD4, 0x60, 0x00, 0x34, 0x56, 0x78, 0x00, 0x00, 0x0A, 0x00};
const Bytes kPlextor{0xD8, 0x60, 0x00, 0x34, 0x56, 0x78, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00};

INSTANTIATE_TEST_SUITE_P(AllReaderTypes, ReadCddaCommand,
                         testing::Values(ReadCase{0, kReadCd}, ReadCase{1, kRead10}, ReadCase{2, kRead10},
                                         ReadCase{3, kNec}, ReadCase{4, kRead10}, ReadCase{5, kRead10},
                                         ReadCase{6, kRead10}, ReadCase{7, kRead10}, ReadCase{8, kRead10},
                                         ReadCase{9, kPlextor}, ReadCase{10, kPlextor}, ReadCase{11, kRead10},
                                         ReadCase{12, kReadCd}, ReadCase{-1, kReadCd}),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                             return info.param.type < 0 ? std::string("TypeMinus1") : "Type" + std::to_string(info.param.type);
                         });

TEST(ScsiCommands, ReadCddaLunUsesThreeBits)
{
    EXPECT_EQ(device::readCddaCdb(0, 0, 0, 1)[1], 0x00);
    EXPECT_EQ(device::readCddaCdb(0, 7, 0, 1)[1], 0xE0);
    EXPECT_EQ(device::readCddaCdb(1, 1, 0, 1)[1], 0x20);
}

} // namespace
