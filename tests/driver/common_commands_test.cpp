#include <gtest/gtest.h>

#include <vector>

#include "base/recording_notifier.h"
#include "driver/cdr_driver.h"
#include "driver/command_blocks.h"
#include "driver/sense_data.h"
#include "driver/speed_table.h"
#include "fake_recorder.h"

using namespace drivertest;
using driver::CommandBlock;

namespace {

std::vector<std::uint8_t> bytesOf(const CommandBlock& c) { return {c.bytes.begin(), c.bytes.begin() + c.length}; }

struct CdbCase {
    const char* name;
    CommandBlock block;
    std::vector<std::uint8_t> expected;
};

TEST(CommandBlocks, EveryCommonCommandByteForByte)
{
    namespace cdb = driver::cdb;
    const CdbCase cases[] = {
        {"TEST UNIT READY", cdb::testUnitReady(), {0x00, 0, 0, 0, 0, 0}},
        {"eject", cdb::startStopUnit(true), {0x1B, 0, 0, 0, 0x02, 0}},
        {"load", cdb::startStopUnit(false), {0x1B, 0, 0, 0, 0x03, 0}},
        {"SYNCHRONIZE CACHE", cdb::synchronizeCache(), {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"MODE SENSE page 05h, 56 + 108", cdb::modeSense10(0x85, 164), {0x5A, 0, 0x05, 0, 0, 0, 0, 0x00, 0xA4, 0}},
        {"MODE SELECT", cdb::modeSelect10(68), {0x55, 0x10, 0, 0, 0, 0, 0, 0x00, 0x44, 0}},
        {"SET CD SPEED 12x", cdb::setCdSpeed(12), {0xBB, 0, 0xFF, 0xFF, 0x08, 0x4C, 0, 0, 0, 0, 0, 0}},
        {"SET CD SPEED max", cdb::setCdSpeed(0), {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
        {"READ DISC INFORMATION", cdb::readDiscInformation(), {0x51, 0, 0, 0, 0, 0, 0, 0x00, 0x22, 0}},
        {"SEND OPC INFORMATION", cdb::sendOpcInformation(), {0x54, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"READ TRACK INFORMATION", cdb::readTrackInformation(), {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0x00, 0x10, 0}},
        {"BLANK minimal", cdb::blank(false), {0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"BLANK whole disc", cdb::blank(true), {0xA1, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"WRITE at -11634", cdb::write10(-11634, 25), {0x2A, 0, 0xFF, 0xFF, 0xD2, 0x8E, 0, 0x00, 0x19, 0}},
        {"SEND CUE SHEET", cdb::sendCueSheet(0x010203), {0x5D, 0, 0, 0, 0, 0, 0x01, 0x02, 0x03, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bytesOf(c.block), c.expected) << c.name;
}

TEST(SpeedTables, BurnSpeedSelectsTheFactorOfEachWriter)
{
    struct Case {
        int burnSpeed, sessionAtOnce, raw;
    };
    for (const Case c : {Case{0, 1, 1}, Case{3, 8, 8}, Case{4, 12, 0}, Case{5, 0, 0}, Case{7, 1, 1}, Case{-1, 1, 1}}) {
        EXPECT_EQ(driver::speedFactor(driver::kSessionAtOnceSpeeds, c.burnSpeed), c.sessionAtOnce) << c.burnSpeed;
        EXPECT_EQ(driver::speedFactor(driver::kRawSpeeds, c.burnSpeed), c.raw) << c.burnSpeed;
    }
}

TEST(SenseLine, NamesKeyCodeAndQualifier)
{
    driver::SenseData sense;
    sense.bytes[2] = 0x72;  // key 2 with other bits set
    sense.bytes[7] = 10;
    sense.bytes[12] = 0x04;
    sense.bytes[13] = 0x02;
    EXPECT_EQ(driver::senseLine(sense), "Error: sense key = 02,sense code = 04,qual_code = 02\r\n");
    EXPECT_FALSE(sense.isWriteInProgress());
    sense.bytes[13] = 0x08;
    EXPECT_TRUE(sense.isWriteInProgress());
    sense.bytes[7] = 5;  // too short to carry ASC and ASCQ
    EXPECT_FALSE(sense.isWriteInProgress());
}

class CommonCommands : public ::testing::Test {
protected:
    base::TextLookup texts;
    FakeRecorder recorder;
    driver::CDRDriver mmc{texts};

    void SetUp() override { mmc.setTransport(&recorder); }
};

TEST_F(CommonCommands, TestUnitReadyMapsTheSenseKey)
{
    struct Case {
        Answer answer;
        int expected;
    };
    const Case cases[] = {
        {Answer::good(), driver::kUnitReady},
        {Answer::check(0x02, 0x3A, 0x00), driver::kUnitNotReady},
        {Answer::check(0x06, 0x28, 0x00), driver::kUnitReady},
        {Answer::check(0x05, 0x20, 0x00), driver::kUnitError},
        {Answer::failed(), driver::kUnitError},
    };
    for (const auto& c : cases) {
        recorder.setHandler([&](const SentCommand&, std::span<std::uint8_t>) { return c.answer; });
        EXPECT_EQ(mmc.TestUnitReady(), c.expected);
    }
}

TEST_F(CommonCommands, TestUnitReadyWaitsWhileTheUnitSpinsADiscUp)
{
    struct Case {
        std::vector<Answer> answers; // then GOOD
        int expected;
        std::size_t pauses;
    };
    const Case cases[] = {
        {{Answer::check(0x02, 0x04, 0x01), Answer::check(0x02, 0x04, 0x07), Answer::check(0x02, 0x04, 0x01)},
         driver::kUnitReady, 3},
        {{Answer::check(0x02, 0x3A, 0x00)}, driver::kUnitNotReady, 0}, // no disc: asked at once
        {{Answer::check(0x02, 0x04, 0x01), Answer::check(0x02, 0x3A, 0x01)}, driver::kUnitNotReady, 1},
        {std::vector<Answer>(400, Answer::check(0x02, 0x04, 0x01)), driver::kUnitNotReady, 300}, // 60 s at most
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pauses);
        auto pacer = std::make_shared<testsupport::VirtualPacer>();
        mmc.setPacer(pacer);
        std::size_t asked = 0;
        recorder.setHandler([&](const SentCommand&, std::span<std::uint8_t>) {
            return asked < c.answers.size() ? c.answers[asked++] : Answer::good();
        });
        EXPECT_EQ(mmc.TestUnitReadyWhenSpunUp(), c.expected);
        EXPECT_EQ(pacer->pauses.size(), c.pauses);
    }
    // The stop event ends the wait.
    auto pacer = std::make_shared<testsupport::VirtualPacer>();
    mmc.setPacer(pacer);
    base::ManualResetEvent stop;
    pacer->onPause = [&](std::size_t n) {
        if (n == 2)
            stop.set();
    };
    recorder.setHandler([](const SentCommand&, std::span<std::uint8_t>) { return Answer::check(0x02, 0x04, 0x01); });
    EXPECT_EQ(mmc.TestUnitReadyWhenSpunUp(&stop), driver::kUnitNotReady);
    EXPECT_EQ(pacer->pauses.size(), 2u);
}

TEST_F(CommonCommands, SessionInfoGivesLeadInAndLeadOutLengths)
{
    struct Case {
        std::array<std::uint8_t, 3> leadInStart;
        std::int32_t leadIn, leadOut;
    };
    for (const Case c : {Case{{97, 26, 66}, 11484, 6750}, Case{{0, 0, 0}, 4500, 2250}, Case{{79, 59, 74}, 4500, 2250},
                         Case{{80, 0, 0}, 90000, 6750}}) {
        recorder.setHandler([&](const SentCommand&, std::span<std::uint8_t> in) {
            auto info = discInformation(0, c.leadInStart, {79, 59, 74});
            std::copy(info.begin(), info.end(), in.begin());
            return Answer::good();
        });
        ASSERT_EQ(mmc.ReadSessionInfo(), 1);
        EXPECT_EQ(mmc.session().leadInLength, c.leadIn);
        EXPECT_EQ(mmc.session().leadOutLength, c.leadOut);
        EXPECT_EQ(mmc.session().leadInStart, disc::Msf(c.leadInStart[0], c.leadInStart[1], c.leadInStart[2]));
    }
    EXPECT_EQ(recorder.sent().back().dataInLength, 34u);
}

TEST_F(CommonCommands, DiscStatusReadsBlankAndCapacity)
{
    std::array<std::uint8_t, 34> info = discInformation(0, {97, 26, 66}, {79, 59, 74});
    recorder.setHandler([&](const SentCommand&, std::span<std::uint8_t> in) {
        std::copy(info.begin(), info.end(), in.begin());
        return Answer::good();
    });
    int blank = -1;
    std::int32_t capacity = -1;
    ASSERT_EQ(mmc.ReadDiscStatus(blank, capacity), 1);
    EXPECT_EQ(blank, 1);
    EXPECT_EQ(capacity, 359999 - 150);

    info = discInformation(0x0E, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF});  // written disc, no lead-out room
    ASSERT_EQ(mmc.ReadDiscStatus(blank, capacity), 1);
    EXPECT_EQ(blank, 0);
    EXPECT_EQ(capacity, 0);

    recorder.setHandler([](const SentCommand&, std::span<std::uint8_t>) { return Answer::check(2, 0x3A, 0); });
    EXPECT_EQ(mmc.ReadDiscStatus(blank, capacity), 0);
}

TEST_F(CommonCommands, NextWritableAddressOnlyForABlankTrackWithAValidAddress)
{
    struct Case {
        std::uint8_t byte6, byte7;
        std::int32_t expected;
    };
    for (const Case c : {Case{0x40, 0x01, 1234}, Case{0x40, 0x00, 0}, Case{0x00, 0x01, 0}, Case{0x60, 0x01, 0},
                         Case{0xC0, 0x01, 0}}) {
        recorder.setHandler([&](const SentCommand&, std::span<std::uint8_t> in) {
            in[6] = c.byte6;
            in[7] = c.byte7;
            in[14] = 0x04;
            in[15] = 0xD2;
            return Answer::good();
        });
        std::int32_t address = -1;
        ASSERT_EQ(mmc.ReadNextWritableAddress(address), 1);
        EXPECT_EQ(address, c.expected) << int(c.byte6);
    }
}

TEST_F(CommonCommands, ModePageRoundTripKeepsHeaderAndDescriptor)
{
    recorder.setHandler([](const SentCommand& c, std::span<std::uint8_t> in) {
        if (c.opcode() == 0x5A) {
            std::fill(in.begin(), in.end(), std::uint8_t{0});
            in[0] = 0;
            in[1] = 6 + 8 + 4;  // header rest + descriptor + page of 4 bytes
            in[2] = 0x11;       // medium type
            in[7] = 8;          // block descriptor length
            for (int i = 0; i < 8; ++i)
                in[8 + i] = static_cast<std::uint8_t>(0xB0 + i);
            in[16] = 0x2A;
            in[17] = 2;
            in[18] = 0xAA;
            in[19] = 0xBB;
        }
        return Answer::good();
    });
    std::array<std::uint8_t, 32> page{};
    page.fill(0xEE);
    driver::ModeHeader header{};
    driver::BlockDescriptor descriptor{};
    ASSERT_EQ(mmc.GetModePage(0x2A, page, &header, &descriptor), 0);
    EXPECT_EQ(recorder.sent().back().dataInLength, 32u + 108u);
    EXPECT_EQ(page[0], 0x2A);
    EXPECT_EQ(page[3], 0xBB);
    EXPECT_EQ(page[4], 0) << "the rest of the caller's buffer is cleared";
    EXPECT_EQ(header[2], 0x11);
    EXPECT_EQ(descriptor[0], 0xB0);

    ASSERT_EQ(mmc.SetModePage(std::span(page).first(4), header, &descriptor), 0);
    const auto& select = recorder.sent().back();
    EXPECT_EQ(select.cdb[1], 0x10);
    EXPECT_EQ(select.blocks(), 8 + 8 + 4);
    const std::vector<std::uint8_t> list = {0, 0, 0x11, 0, 0, 0, 0, 8, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4,
                                            0xB5, 0xB6, 0xB7, 0x2A, 2, 0xAA, 0xBB};
    EXPECT_EQ(select.dataOut, list);
}

TEST_F(CommonCommands, ModeSenseWithoutPageDataOrWithABadDescriptorLengthFails)
{
    for (std::uint16_t descriptorLength : {std::uint16_t{0}, std::uint16_t{0xFFF0}}) {
        recorder.setHandler([&](const SentCommand&, std::span<std::uint8_t> in) {
            in[1] = descriptorLength == 0 ? 6 : 0xFF;
            in[0] = descriptorLength == 0 ? 0 : 0xFF;
            in[6] = static_cast<std::uint8_t>(descriptorLength >> 8);
            in[7] = static_cast<std::uint8_t>(descriptorLength);
            return Answer::good();
        });
        std::array<std::uint8_t, 56> page{};
        EXPECT_EQ(mmc.GetModePage(0x05, page, nullptr, nullptr), 1);
    }
}

TEST_F(CommonCommands, BlankRefusalIsLoggedWithItsSense)
{
    base::RecordingNotifier log;
    mmc.setLogWindow(&log);
    recorder.setHandler([](const SentCommand&, std::span<std::uint8_t>) { return Answer::check(5, 0x30, 0x05); });
    EXPECT_EQ(mmc.Blank(false), 0);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].id, base::kMsgLogLine);
    EXPECT_EQ(log.messages()[0].text, "Error: sense key = 05,sense code = 30,qual_code = 05\r\n");
    EXPECT_EQ(static_cast<base::LogKind>(log.messages()[0].wParam), base::LogKind::Error);
    recorder.setHandler({});
    EXPECT_EQ(mmc.Blank(true), 1);
    EXPECT_EQ(recorder.sent().back().cdb[1], 0x10);
}

} // namespace
