#include <gtest/gtest.h>

#include "crc_check.h"
#include "encode/bcd.h"
#include "encode/crc16.h"
#include "encode/pq_subcode16.h"
#include "encode/pw_subcode96.h"

namespace {

using namespace encode;

TEST(Bcd, StoresDecimalDigitsAndPassesOtherValues)
{
    struct Case {
        int value;
        std::uint8_t bcd;
    };
    for (const Case& c : {Case{0, 0x00}, Case{9, 0x09}, Case{12, 0x12}, Case{59, 0x59}, Case{99, 0x99},
                          Case{0xA0, 0xA0}, Case{0xA2, 0xA2}, Case{0xAA, 0xAA}}) {
        EXPECT_EQ(toBcd(c.value), c.bcd) << c.value;
        EXPECT_EQ(fromBcd(c.bcd), c.value) << c.value;
    }
    EXPECT_EQ(fromBcd(0x1A), 0x1A);
    EXPECT_EQ(fromBcd(0xA5), 0xA5);
}

TEST(Crc16, MatchesBitwiseComputation)
{
    const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc16(check), 0x31C3); // CRC-16/XMODEM check value
    std::vector<std::uint8_t> data(300);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    EXPECT_EQ(crc16(data), bitwiseCrc16(data));
}

TEST(SubcodeFrame, TrackNumberIsBcdExceptSpecialValues)
{
    PqSubcode16 frame;
    frame.setTrackNumber(12);
    EXPECT_EQ(frame.q()[1], 0x12);
    EXPECT_EQ(frame.trackNumber(), 12);
    frame.setTrackNumber(0xAA);
    EXPECT_EQ(frame.q()[1], 0xAA);
    EXPECT_EQ(frame.trackNumber(), 0xAA);

    std::array<std::uint8_t, 16> raw{0x01, 0x1A};
    auto loaded = frame.makeFromRaw(raw);
    EXPECT_EQ(loaded->trackNumber(), 0x1A);
}

TEST(SubcodeFrame, FormsLayOutTheSameQ)
{
    PqSubcode16 pq;
    PwSubcode96 pw;
    for (SubcodeFrame* f : {static_cast<SubcodeFrame*>(&pq), static_cast<SubcodeFrame*>(&pw)}) {
        f->setAdr(1);
        f->setCtl(0);
        f->setTrackNumber(3);
        f->setIndex(1);
        f->setMin(1);
        f->setSec(2);
        f->setFrame(3);
        f->setAmin(4);
        f->setAsec(5);
        f->setAframe(74);
        f->computeQCrc();
        EXPECT_TRUE(f->checkQCrc());
        EXPECT_TRUE(f->checkTimeFields());
    }
    const std::uint16_t crc = bitwiseCrc16(std::span(pq.q()).first(10));
    EXPECT_EQ(pq.data()[10], crc >> 8);
    EXPECT_EQ(pq.data()[11], crc & 0xFF);
    EXPECT_EQ(pw.q()[10], static_cast<std::uint8_t>(~(crc >> 8)));
    EXPECT_EQ(pw.q()[11], static_cast<std::uint8_t>(~crc));
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(pq.q()[i], pw.q()[i]);
    EXPECT_EQ(pq.data()[12], 0);
    EXPECT_EQ(pq.data()[15], 0);
    pq.setPFlag(true);
    EXPECT_EQ(pq.data()[15], 0x80);

    // A wrong CRC is found, unless checking is off.
    std::array<std::uint8_t, 16> raw;
    std::copy(pq.data().begin(), pq.data().end(), raw.begin());
    raw[11] ^= 1;
    auto damaged = pq.makeFromRaw(raw);
    EXPECT_FALSE(damaged->checkQCrc());
    damaged->setCrcChecking(false);
    EXPECT_TRUE(damaged->checkQCrc());
}

TEST(PwSubcode96, QBitsGoToBitSixMostSignificantFirst)
{
    PwSubcode96 frame;
    frame.setAdr(1); // Q byte 0 = 0x01
    for (std::size_t k = 0; k < 96; ++k)
        EXPECT_EQ(frame.data()[k], k == 7 ? 0x40 : 0x00) << k;
    frame.setTrackNumber(0x80 >> 4); // Q byte 1 = 0x08: bit 3 set
    EXPECT_EQ(frame.data()[8 + 4], 0x40);
    frame.setPFlag(true);
    for (std::size_t k = 0; k < 96; ++k)
        EXPECT_EQ(frame.data()[k] & 0x80, 0x80) << k;
    frame.setPFlag(false);
    for (std::size_t k = 0; k < 96; ++k)
        EXPECT_EQ(frame.data()[k] & 0x80, 0x00) << k;
}

TEST(PwSubcode96, RawRoundTripKeepsQPAndRw)
{
    PwSubcode96 frame;
    frame.setAdr(1);
    frame.setTrackNumber(7);
    frame.setIndex(1);
    frame.setAframe(33);
    frame.computeQCrc();
    frame.setPFlag(true);
    auto copy = frame.makeFromRaw(frame.data());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->q(), frame.q());
    EXPECT_TRUE(copy->pFlag());
    EXPECT_TRUE(copy->checkQCrc());
    EXPECT_EQ(copy->type(), SubcodeType::POSITION);
    EXPECT_TRUE(std::equal(copy->data().begin(), copy->data().end(), frame.data().begin()));
    EXPECT_EQ(frame.makeFromRaw(std::vector<std::uint8_t>(95)), nullptr);
}

TEST(SubcodeFrame, TypeAndAdrFollowEachOther)
{
    PqSubcode16 pq;
    PwSubcode96 pw;
    struct Case {
        SubcodeType type;
        int adr16, adr96;
        SubcodeType type16, type96;
    };
    const Case cases[] = {
        {SubcodeType::LEAD_IN_TOC, 1, 1, SubcodeType::LEAD_IN_TOC, SubcodeType::LEAD_IN_TOC},
        {SubcodeType::POSITION, 1, 1, SubcodeType::POSITION, SubcodeType::POSITION},
        {SubcodeType::CATALOG, 2, 2, SubcodeType::CATALOG, SubcodeType::CATALOG},
        {SubcodeType::ISRC, 3, 3, SubcodeType::ISRC, SubcodeType::ISRC},
        {SubcodeType::MODE5, 0, 5, SubcodeType::INVALID, SubcodeType::MODE5},
        {SubcodeType::INVALID, 0, 0, SubcodeType::INVALID, SubcodeType::INVALID},
    };
    for (const auto& c : cases) {
        auto a = pq.makeOfType(c.type);
        auto b = pw.makeOfType(c.type);
        EXPECT_EQ(a->adr(), c.adr16);
        EXPECT_EQ(b->adr(), c.adr96);
        EXPECT_EQ(a->type(), c.type16);
        EXPECT_EQ(b->type(), c.type96);
        EXPECT_EQ(a->dataLength(), 16u);
        EXPECT_EQ(b->dataLength(), 96u);
    }
    auto frame = pw.makeOfType(SubcodeType::CATALOG);
    frame->setCtl(4);
    frame->setAdr(3);
    EXPECT_EQ(frame->q()[0], 0x43);
    EXPECT_EQ(frame->type(), SubcodeType::ISRC);
    std::array<std::uint8_t, 16> raw{0x05};
    EXPECT_EQ(pq.makeFromRaw(raw)->type(), SubcodeType::INVALID);
}

TEST(SubcodeFrame, CatalogNumberInQModeTwo)
{
    PqSubcode16 frame;
    frame.setCatalog("1234567890123");
    const std::uint8_t expected[] = {0x00, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x30, 0x00};
    for (std::size_t i = 1; i < 9; ++i)
        EXPECT_EQ(frame.q()[i], expected[i]) << i;
    EXPECT_EQ(frame.catalog(), "1234567890123");
}

TEST(SubcodeFrame, IsrcCharactersAndDigits)
{
    EXPECT_EQ(isrcCharacterCode('0'), 0);
    EXPECT_EQ(isrcCharacterCode('9'), 9);
    EXPECT_EQ(isrcCharacterCode('A'), 17);
    EXPECT_EQ(isrcCharacterCode('Z'), 42);
    EXPECT_EQ(isrcCharacterCode('a'), 17);
    EXPECT_EQ(isrcCharacterCode('b'), 18);
    EXPECT_EQ(isrcCharacterCode('-'), 0);
    EXPECT_EQ(isrcCharacterFromCode(17), 'A');
    EXPECT_EQ(isrcCharacterFromCode(12), 0);
    EXPECT_EQ(isrcCharacterFromCode(43), 0);

    PwSubcode96 upper;
    PwSubcode96 lower;
    upper.setIsrc(disc::Isrc{{'A', 'B'}, {'C', '1', 'Z'}, {9, 7}, {1, 2, 3, 4, 5}});
    lower.setIsrc(disc::Isrc{{'a', 'b'}, {'c', '1', 'z'}, {9, 7}, {1, 2, 3, 4, 5}});
    EXPECT_EQ(upper.q(), lower.q());
    // A=17 B=18 C=19 '1'=1 Z=42, packed six bits each.
    const std::uint8_t expected[] = {0, 17 << 2 | 18 >> 4, (18 << 4 | 19 >> 2) & 0xFF, (19 << 6 | 1) & 0xFF,
                                     42 << 2, 0x97, 0x12, 0x34, 0x50};
    for (std::size_t i = 1; i < 9; ++i)
        EXPECT_EQ(upper.q()[i], expected[i]) << i;
    const disc::Isrc back = lower.isrc();
    EXPECT_EQ(back, (disc::Isrc{{'A', 'B'}, {'C', '1', 'Z'}, {9, 7}, {1, 2, 3, 4, 5}}));
}

TEST(SubcodeFrame, TimeFieldCheckFindsBadBcd)
{
    PqSubcode16 frame;
    EXPECT_TRUE(frame.checkTimeFields());
    frame.setSec(60);
    EXPECT_FALSE(frame.checkTimeFields());
    frame.setSec(59);
    frame.setAframe(75);
    EXPECT_FALSE(frame.checkTimeFields());
    std::array<std::uint8_t, 16> raw{0x01, 0x01, 0x01, 0x00, 0x1A};
    EXPECT_FALSE(frame.makeFromRaw(raw)->checkTimeFields());
}

TEST(PackedRw, SpreadsThreeBytesOverFourSymbols)
{
    std::array<std::uint8_t, 72> packs{};
    packs[0] = 0xFF;
    packs[1] = 0x00;
    packs[2] = 0xFF;
    std::array<std::uint8_t, 96> out{};
    out[0] = 0xC0; // P and Q bits stay
    packRw(packs, out);
    EXPECT_EQ(out[0], 0xC0 | 63);
    EXPECT_EQ(out[1], 48);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 63);
    EXPECT_EQ(out[4], 0);

    std::array<std::uint8_t, 72> all;
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i * 53 + 7);
    PwSubcode96 frame;
    frame.setAdr(1);
    frame.setPFlag(true);
    frame.setPackedRw(all);
    EXPECT_EQ(frame.packedRw(), all);
    EXPECT_EQ(frame.adr(), 1);
    for (auto b : frame.data())
        EXPECT_EQ(b & 0x80, 0x80);
}

} // namespace
