/*
 * Drives the session-at-once and raw recorder drivers against a scripted fake drive and checks the
 * SCSI commands they send. Each fixture sends every command the FakeRecorder receives to a
 * ScriptedDrive, and a test changes that drive's fields to refuse a command, report busy or stay
 * not ready. The virtual pacer records each pause the driver asks for. Tests call the driver in
 * its own order: GetSessionInfo, then StartDAO, WriteData and FinishDAO. They then read the sent
 * commands back by opcode to check pages, cue sheets, LBAs, block counts and progress messages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "base/recording_notifier.h"
#include "driver/command_blocks.h"
#include "driver/driver_messages.h"
#include "driver/mmc_driver.h"
#include "driver/raw_driver.h"
#include "encode/cd_text_pack_builder.h"
#include "fake_recorder.h"

using namespace drivertest;
namespace cdb = driver::cdb;

namespace {

// A recorder that answers like a blank CD-R in a drive; the test changes
// what it needs.
struct ScriptedDrive {
    // Three bytes placed in the disc information reply as the lead-in start. With these values the
    // lead-in tests expect writes from LBA -11,634. With all three zero, the raw driver uses a
    // 4,500-block lead-in instead.
    std::array<std::uint8_t, 3> leadInStart{97, 26, 66};
    // Returned as byte 2 of the write parameters page on MODE SENSE(10), so a test can check which
    // of that byte's bits the driver keeps.
    std::uint8_t pageByte2 = 0;
    // Data block types that MODE SELECT accepts when the page asks for write type 3. With write
    // type 3, any other type is refused with sense 5/26/00, and that refusal drives the raw writer
    // from one block type to the next.
    std::set<int> acceptedBlockTypes{1, 2, 3};
    // Optional per-command answers for the cue sheet and for writes. When left empty, the cue
    // sheet and every WRITE(10) succeed.
    std::function<Answer(const SentCommand&)> onCueSheet;
    std::function<Answer(const SentCommand&)> onWrite;
    int notReadyPolls = 0;  // TEST UNIT READY answers NOT READY this many times

    // Answers one command and fills the data-in buffer for the reads. Commands not listed succeed
    // with no data.
    Answer operator()(const SentCommand& c, std::span<std::uint8_t> in)
    {
        switch (c.opcode()) {
        case cdb::kReadDiscInformation: {
            const auto info = discInformation(0, leadInStart, {79, 59, 74});
            std::copy(info.begin(), info.end(), in.begin());
            return Answer::good();
        }
        case cdb::kModeSense10:
            writeParametersReply(in, pageByte2);
            return Answer::good();
        case cdb::kModeSelect10: {
            // The page starts after the 8-byte mode parameter header, so offsets 10 and 12 are the
            // page's bytes 2 and 4. Their low nibbles hold the write type and the data block type.
            const std::uint8_t writeType = c.dataOut[8 + 2] & 0x0F;
            const int blockType = c.dataOut[8 + 4] & 0x0F;
            if (writeType == 3 && !acceptedBlockTypes.count(blockType))
                return Answer::check(5, 0x26, 0x00);
            return Answer::good();
        }
        case cdb::kSendCueSheet:
            return onCueSheet ? onCueSheet(c) : Answer::good();
        case cdb::kWrite10:
            return onWrite ? onWrite(c) : Answer::good();
        case cdb::kTestUnitReady:
            // Counts down, so the driver sees NOT READY exactly notReadyPolls times before the
            // drive reports ready.
            if (notReadyPolls > 0) {
                --notReadyPolls;
                return Answer::check(2, 0x04, 0x08);
            }
            return Answer::good();
        default:
            return Answer::good();
        }
    }
};

// Shared fixture, used once per driver type. Members are built in declaration order, so the driver
// is handed the text lookup declared before it.
template <typename Driver>
class WriterFixture : public ::testing::Test {
protected:
    base::TextLookup texts;
    ScriptedDrive drive;
    FakeRecorder recorder;
    Driver writer{texts};
    std::shared_ptr<testsupport::VirtualPacer> pacer = std::make_shared<testsupport::VirtualPacer>();
    base::RecordingNotifier window;
    base::RecordingNotifier log;
    base::ManualResetEvent stop;
    std::string error;

    void SetUp() override
    {
        // Captures this rather than a copy of drive, so fields a test sets after SetUp still
        // apply. Tests that replace the handler can pass the remaining commands on with drive(c,
        // in).
        recorder.setHandler([this](const SentCommand& c, std::span<std::uint8_t> in) { return drive(c, in); });
        writer.setTransport(&recorder);
        writer.setPacer(pacer);
        writer.setLogWindow(&log);
        // Default layout is one track of 10,000 frames, which the lead-out and write tests count
        // on.
        setTracks({10000});
    }

    // Replaces the driver's layout. Each track gets a 150-frame pregap, a numbered title and the
    // same performer. An empty list leaves trackCount at 0.
    void setTracks(std::vector<std::int32_t> frames)
    {
        writer.layout = {};
        writer.layout.trackCount = static_cast<int>(frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            writer.layout.trackLengths[i] = frames[i];
            writer.layout.trackPregaps[i] = 150;
            writer.layout.trackTitles[i] = "Title " + std::to_string(i + 1);
            writer.layout.trackPerformers[i] = "Performer";
        }
        writer.layout.albumTitle = "Album";
        writer.layout.albumPerformer = "Artist";
    }

    std::vector<SentCommand> writes() const { return recorder.sentWithOpcode(cdb::kWrite10); }
    // Returns the page from the last MODE SELECT(10), past its 8-byte header. The test must have
    // sent at least one, because back() on an empty list is undefined.
    std::vector<std::uint8_t> lastPageSent() const
    {
        const auto selects = recorder.sentWithOpcode(cdb::kModeSelect10);
        const auto& list = selects.back().dataOut;
        return {list.begin() + 8, list.end()};
    }
    std::vector<base::Message> progress(int id) const { return window.messagesWithId(id); }
};

using MmcWriter = WriterFixture<driver::MmcDriver>;
using RawWriter = WriterFixture<driver::RawDriver>;

// --- write parameters page -------------------------------------------------------

struct PageCase {
    int simulate, burnProof;
    std::uint8_t mmcByte2, rawByte2;
};
// Driver flags in, expected page byte 2 out. Bit 0x10 follows simulate, bit 0x40 follows
// burnProof, and the low nibble is the write type: 2 for the MMC driver, 3 for the raw driver. For
// example, {1, 1} gives 0x40 | 0x10 | 0x02 = 0x52 for MMC.
const PageCase kPageCases[] = {{1, 0, 0x12, 0x13}, {1, 1, 0x52, 0x53}, {0, 0, 0x02, 0x03}, {0, 1, 0x42, 0x43}};

TEST_F(MmcWriter, WriteParametersPageForSimulationAndBurnProof)
{
    // Each case runs GetSessionInfo and then StartDAO, because the MMC driver sends the page from
    // StartDAO. recorder.clear() keeps commands from earlier cases out of the counts.
    for (const auto& c : kPageCases) {
        recorder.clear();
        writer.flags = {c.simulate, c.burnProof, 0, 0};
        ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
        ASSERT_EQ(writer.StartDAO(window, error, stop), 1) << error;
        const auto page = lastPageSent();
        EXPECT_EQ(page[0], 0x05) << "PS cleared";
        EXPECT_EQ(page[2], c.mmcByte2);
        EXPECT_EQ(page[3], 0x04) << "no multi-session, the rest as read";
        EXPECT_EQ(page[4], 0x00) << "data block type 0";
        EXPECT_EQ(page[8], 0x00);
        EXPECT_EQ(page.size(), 52u);
        // OPC information is sent for a real burn and not in simulation.
        EXPECT_EQ(recorder.sentWithOpcode(cdb::kSendOpcInformation).size(), c.simulate ? 0u : 1u);
        EXPECT_EQ(recorder.sentWithOpcode(cdb::kModeSense10)[0].blocks(), 164) << "allocation length";
    }
    // With the drive reporting 0xE0 in byte 2, a simulation gives 0xE0 | 0x10 | 0x02 = 0xF2. Bits
    // 5 to 7 come through from the sensed page, including bit 6 with burnProof off.
    drive.pageByte2 = 0xE0;  // bits 5-7 as read
    writer.flags = {1, 0, 0, 0};
    ASSERT_EQ(writer.StartDAO(window, error, stop), 1);
    EXPECT_EQ(lastPageSent()[2], 0xF2);
}

TEST_F(RawWriter, WriteParametersPageForSimulationAndBurnProof)
{
    for (const auto& c : kPageCases) {
        recorder.clear();
        writer.flags = {c.simulate, c.burnProof, 0, 0};
        // The raw driver already sends its page from GetSessionInfo, so this test needs no
        // StartDAO.
        ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1) << error;
        const auto page = lastPageSent();
        EXPECT_EQ(page[0], 0x05);
        EXPECT_EQ(page[2], c.rawByte2);
        EXPECT_EQ(page[3], 0x00);
        // Data block type 1 is the first type the raw driver tries, and the scripted drive accepts
        // it.
        EXPECT_EQ(page[4], 0x01);
        EXPECT_EQ(page[8], 0x00);
        EXPECT_EQ(recorder.sentWithOpcode(cdb::kSendOpcInformation).size(), c.simulate ? 0u : 1u);
    }
}

// --- speed ----------------------------------------------------------------------------

TEST_F(MmcWriter, SpeedFromBurnSpeedAndItsRefusal)
{
    // burnSpeed sets the SET CD SPEED write speed in CDB bytes 4 and 5: 4 gives 12 × 177 = 2,124,
    // 5 gives 0xFFFF, and 7 gives 177.
    for (const auto& [burnSpeed, bytes] : std::vector<std::pair<int, std::uint16_t>>{
             {4, 12 * 177}, {5, 0xFFFF}, {7, 177}}) {
        recorder.clear();
        writer.settings.burnSpeed = burnSpeed;
        ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
        const auto speed = recorder.sentWithOpcode(cdb::kSetCdSpeed).at(0);
        EXPECT_EQ(speed.cdb[4] << 8 | speed.cdb[5], bytes) << burnSpeed;
    }
    // This handler refuses only SET CD SPEED, so GetSessionInfo returns 0 with the speed error
    // text.
    recorder.setHandler([](const SentCommand& c, std::span<std::uint8_t>) {
        return c.opcode() == cdb::kSetCdSpeed ? Answer::check(5, 0x24, 0) : Answer::good();
    });
    EXPECT_EQ(writer.GetSessionInfo(window, error, stop), 0);
    EXPECT_EQ(error, "Error while selecting CDRW-ROM speed. ");
}

TEST_F(RawWriter, SpeedTableMakesBurnSpeed4Maximum)
{
    writer.settings.burnSpeed = 4;
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    const auto speed = recorder.sentWithOpcode(cdb::kSetCdSpeed).at(0);
    EXPECT_EQ(speed.cdb[4] << 8 | speed.cdb[5], 0xFFFF);
}

// --- session-at-once: cue sheet, CD-TEXT lead-in, pause -------------------------------

TEST_F(MmcWriter, CdTextLeadInFillsTheLeadInFrom11634InGroupsOf266)
{
    // With CD-TEXT on, GetSessionInfo builds the encoder whose pack cycle the lead-in writes
    // repeat.
    writer.flags.writeCdText = 1;
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    ASSERT_NE(writer.cdTextEncoder(), nullptr);
    ASSERT_EQ(writer.StartDAO(window, error, stop), 1) << error;

    const auto cue = recorder.sentWithOpcode(cdb::kSendCueSheet).at(0);
    EXPECT_EQ(cue.dataOut[3], 0x41) << "lead-in entry declares CD-TEXT";
    EXPECT_EQ(cue.dataOut.size(), 4u * 8u);
    // CDB bytes 6 to 8 hold the cue sheet length: four 8-byte entries make 32.
    EXPECT_EQ((cue.cdb[6] << 16) | (cue.cdb[7] << 8) | cue.cdb[8], 32);

    const auto all = writes();
    // 44 lead-in writes and 15 pause writes. First, 43 × 266 + 46 = 11,484 blocks cover -11,634 to
    // -150. Then 15 × 10 = 150 blocks cover -150 to 0.
    ASSERT_EQ(all.size(), 44u + 15u);
    const std::vector<std::uint8_t> cycle = writer.cdTextEncoder()->blockBytes();
    const std::size_t cycleBlocks = cycle.size() / 96;
    std::int32_t expectedLba = -11634;
    std::size_t element = 0;
    for (std::size_t i = 0; i < 44; ++i) {
        const std::size_t n = i < 43 ? 266 : 46;
        EXPECT_EQ(all[i].lba(), expectedLba);
        EXPECT_EQ(all[i].blocks(), n);
        ASSERT_EQ(all[i].dataOut.size(), n * 96);
        // The CD-TEXT packs repeat across write boundaries. element carries on from the previous
        // write instead of restarting at 0, and wraps at the cycle length counted in 96-byte
        // blocks.
        for (std::size_t b = 0; b < n; ++b, element = (element + 1) % cycleBlocks)
            ASSERT_TRUE(std::equal(cycle.begin() + element * 96, cycle.begin() + element * 96 + 96,
                                   all[i].dataOut.begin() + b * 96));
        expectedLba += static_cast<std::int32_t>(n);
    }
    EXPECT_EQ(expectedLba, -150);
    for (std::size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(all[44 + i].lba(), -150 + 10 * static_cast<int>(i));
        EXPECT_EQ(all[44 + i].blocks(), 10);
        // Each pause write is ten 2,352-byte blocks of zeros, 23,520 bytes.
        EXPECT_EQ(all[44 + i].dataOut, std::vector<std::uint8_t>(23520, 0));
    }
}

TEST_F(MmcWriter, WithoutCdTextNothingIsWrittenBeforeThePause)
{
    writer.flags.writeCdText = 1;
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    // Turning CD-TEXT off between two GetSessionInfo calls must drop the encoder left over from
    // the first call.
    writer.flags.writeCdText = 0;  // the next burn drops CD-TEXT
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    EXPECT_EQ(writer.cdTextEncoder(), nullptr);
    ASSERT_EQ(writer.StartDAO(window, error, stop), 1);
    // Still four cue entries, but the lead-in entry's byte 3 is 0x01 here, where the CD-TEXT test
    // expects 0x41.
    const std::vector<std::uint8_t> expectedCue = {0x01, 0, 0, 0x01, 0, 0, 0, 0,    0x01, 0x01, 0, 0, 0, 0, 0, 0,
                                                   0x01, 1, 1, 0,    0, 0, 2, 0,    0x01, 0xAA, 1, 1, 0, 2, 15, 25};
    EXPECT_EQ(recorder.sentWithOpcode(cdb::kSendCueSheet).at(0).dataOut, expectedCue);
    const auto all = writes();
    // Only the 15 pause writes from -150 are sent. Without CD-TEXT the MMC driver writes no
    // lead-in, and the session's lead-in start stays 0.
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(all.front().lba(), -150);
    EXPECT_EQ(writer.session().leadInStart, disc::Msf(0));
    EXPECT_EQ(writer.startAddress, 0);
    EXPECT_EQ(progress(driver::kMsgPleaseWait).size(), 2u);
}

TEST_F(MmcWriter, EmptyLayoutSendsNoCueSheet)
{
    // An empty layout. The test checks only that no cue sheet goes out, whatever StartDAO returns.
    setTracks({});
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    writer.StartDAO(window, error, stop);
    EXPECT_TRUE(recorder.sentWithOpcode(cdb::kSendCueSheet).empty());
}

TEST_F(MmcWriter, BusyCueSheetIsSentAgain100msLater)
{
    int answers = 0;
    // Busy on the first cue sheet only. Sense 2/04/07 is retried once after one 100 ms pause, and
    // nothing is logged.
    drive.onCueSheet = [&](const SentCommand&) { return answers++ == 0 ? Answer::check(2, 4, 7) : Answer::good(); };
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    ASSERT_EQ(writer.StartDAO(window, error, stop), 1);
    EXPECT_EQ(recorder.sentWithOpcode(cdb::kSendCueSheet).size(), 2u);
    ASSERT_EQ(pacer->pauses.size(), 1u);
    EXPECT_EQ(pacer->pauses[0].count(), 100);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(MmcWriter, RefusedCueSheetEndsStartDaoWithTheSenseLine)
{
    // Sense 2/04/02 is not handled as busy, so StartDAO fails at once, logs the sense line and
    // writes nothing.
    drive.onCueSheet = [](const SentCommand&) { return Answer::check(2, 4, 2); };
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    EXPECT_EQ(writer.StartDAO(window, error, stop), 0);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].text, "Error: sense key = 02,sense code = 04,qual_code = 02\r\n");
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(error, "Error while setting cue sheet.");

    // A failure with no sense data gives the same error text but adds no log line, so the count
    // stays at 1.
    drive.onCueSheet = [](const SentCommand&) { return Answer::failed(); };
    EXPECT_EQ(writer.StartDAO(window, error, stop), 0);
    EXPECT_EQ(log.messages().size(), 1u) << "no sense line without sense data";
}

TEST_F(MmcWriter, StaysBusyCueSheetEndsOnCancel)
{
    drive.onCueSheet = [](const SentCommand&) { return Answer::check(2, 4, 8); };
    // Sense 2/04/08 is retried after each pause. Setting stop on the fifth pause ends the loop
    // after five sends, and StartDAO returns 0.
    pacer->onPause = [&](std::size_t n) {
        if (n == 5)
            stop.set();
    };
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    EXPECT_EQ(writer.StartDAO(window, error, stop), 0);
    EXPECT_EQ(recorder.sentWithOpcode(cdb::kSendCueSheet).size(), 5u);
}

TEST_F(MmcWriter, RefusedLeadInOrPauseEndStartDao)
{
    writer.flags.writeCdText = 1;
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    // Only the first lead-in write, at -11,634, fails. The driver neither retries it nor logs a
    // sense line for it.
    drive.onWrite = [](const SentCommand& c) { return c.lba() < -150 ? Answer::check(5, 0x21, 0) : Answer::good(); };
    EXPECT_EQ(writer.StartDAO(window, error, stop), 0);
    EXPECT_EQ(writes().size(), 1u) << "no retry";
    EXPECT_TRUE(log.messages().empty()) << "no sense line for the lead-in";
    EXPECT_EQ(error, "Error while writing lead-in.");

    recorder.clear();
    // Without CD-TEXT the only writes are the pause from -150 in steps of 10, so -100 is the sixth
    // write. A failed pause write gives the data write error and logs its sense line.
    drive.onWrite = [](const SentCommand& c) { return c.lba() == -100 ? Answer::check(3, 0x0C, 0) : Answer::good(); };
    writer.flags.writeCdText = 0;
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    EXPECT_EQ(writer.StartDAO(window, error, stop), 0);
    EXPECT_EQ(error, "Error while writing data to CDR. Please select a slower writing speed to retry.");
    EXPECT_EQ(log.messages().back().text, "Error: sense key = 03,sense code = 0c,qual_code = 00\r\n");
}

TEST_F(MmcWriter, RefusedWriteParametersGive116)
{
    // Refuses only MODE SELECT. The MMC driver sends the page from StartDAO, so GetSessionInfo
    // still succeeds.
    recorder.setHandler([this](const SentCommand& c, std::span<std::uint8_t> in) {
        return c.opcode() == cdb::kModeSelect10 ? Answer::check(5, 0x26, 0) : drive(c, in);
    });
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    EXPECT_EQ(writer.StartDAO(window, error, stop), 0);
    EXPECT_EQ(error, "Error while setting writing parameter.");
}

TEST_F(MmcWriter, WriteDataSendsTheCallersBufferAndRetriesWhileBusyUntilStopped)
{
    std::vector<std::uint8_t> audio(25 * 2352);
    // A byte pattern that changes across blocks, so the comparison catches reordering as well as
    // loss.
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<std::uint8_t>(i * 7);
    // The MMC driver sends the caller's 25 blocks as one WRITE(10) of 25 × 2,352 bytes.
    ASSERT_EQ(writer.WriteData(0, audio.data(), audio.size(), stop), 1);
    EXPECT_EQ(writes().back().dataOut, audio);
    EXPECT_EQ(writes().back().blocks(), 25);

    drive.onWrite = [](const SentCommand&) { return Answer::check(2, 4, 8); };
    // Stopping on the seventh 100 ms pause leaves seven sends. A busy write is retried without
    // logging.
    pacer->onPause = [&](std::size_t n) {
        if (n == 7)
            stop.set();
    };
    recorder.clear();
    EXPECT_EQ(writer.WriteData(25, audio.data(), audio.size(), stop), 0);
    EXPECT_EQ(writes().size(), 7u);
    for (auto p : pacer->pauses)
        EXPECT_EQ(p.count(), 100);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(MmcWriter, FinishWaitsFlushesEjectsAndReloadsAfterASimulation)
{
    // Two NOT READY answers give three TEST UNIT READY polls, with a 1,000 ms pause after each
    // refusal. Then come SYNCHRONIZE CACHE (0x35) and two START STOP UNIT (0x1B).
    drive.notReadyPolls = 2;
    writer.settings.simulate = true;
    ASSERT_EQ(writer.FinishDAO(window, error, stop), 1);
    std::vector<std::uint8_t> opcodes;
    for (const auto& c : recorder.sent())
        opcodes.push_back(c.opcode());
    EXPECT_EQ(opcodes, (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x35, 0x1B, 0x1B}));
    // After a simulation the tray is ejected (0x02) and then loaded again (0x03).
    EXPECT_EQ(recorder.sent()[4].cdb[4], 0x02);
    EXPECT_EQ(recorder.sent()[5].cdb[4], 0x03);
    EXPECT_EQ(pacer->pauses, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000),
                                                                       std::chrono::milliseconds(1000)}));
    std::vector<int> ids;
    for (const auto& m : window.messages())
        ids.push_back(m.id);
    // The ids of the messages the finish posts, in order. The last one carries 1 and 1 as its
    // parameters.
    EXPECT_EQ(ids, (std::vector<int>{1238, 1237, 1230}));
    EXPECT_EQ(window.messages().back().wParam, 1);
    EXPECT_EQ(window.messages().back().lParam, 1);
}

// --- raw writer ---------------------------------------------------------------------------

struct ModeCase {
    // Block types the drive accepts, the type the raw driver should pick, and the block size that
    // follows: 2,352 audio bytes plus 16 subchannel bytes for type 1, or plus 96 for types 2 and
    // 3.
    std::set<int> accepted;
    int chosen;
    std::size_t blockSize;
};

TEST_F(RawWriter, SubchannelModeTriedInTheOrder132)
{
    // Type 1 wins whenever it is accepted. Otherwise 3 comes before 2, so {2, 3} picks 3.
    const ModeCase cases[] = {{{1, 2, 3}, 1, 2368}, {{3}, 3, 2448}, {{2}, 2, 2448}, {{2, 3}, 3, 2448}};
    for (const auto& c : cases) {
        drive.acceptedBlockTypes = c.accepted;
        ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
        EXPECT_EQ(writer.dataBlockType(), c.chosen);
        EXPECT_EQ(writer.blockSize(), c.blockSize);
    }
    // With nothing accepted, all three types are tried in the order 1, 3, 2, and GetSessionInfo
    // then fails with the write parameter error.
    drive.acceptedBlockTypes = {};
    recorder.clear();
    EXPECT_EQ(writer.GetSessionInfo(window, error, stop), 0);
    EXPECT_EQ(error, "Error while setting writing parameter.");
    std::vector<int> tried;
    for (const auto& s : recorder.sentWithOpcode(cdb::kModeSelect10))
        tried.push_back(s.dataOut[12] & 0x0F);
    EXPECT_EQ(tried, (std::vector<int>{1, 3, 2}));
}

TEST_F(RawWriter, GetSessionInfoFailuresAndProgress)
{
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    const auto lead = progress(driver::kMsgLeadInProgress);
    ASSERT_EQ(lead.size(), 2u);
    // GetSessionInfo posts two lead-in progress steps: 6 of 1,000, then 8 of 1,000.
    EXPECT_EQ(std::make_pair(lead[0].wParam, lead[0].lParam), std::make_pair(std::int64_t{6}, std::int64_t{1000}));
    EXPECT_EQ(std::make_pair(lead[1].wParam, lead[1].lParam), std::make_pair(std::int64_t{8}, std::int64_t{1000}));

    setTracks({});
    // An empty layout makes the raw driver fail with the cue sheet error.
    EXPECT_EQ(writer.GetSessionInfo(window, error, stop), 0);
    EXPECT_EQ(error, "Create cue sheet error.");

    setTracks({10000});
    recorder.setHandler([this](const SentCommand& c, std::span<std::uint8_t> in) {
        return c.opcode() == cdb::kReadDiscInformation ? Answer::failed() : drive(c, in);
    });
    EXPECT_EQ(writer.GetSessionInfo(window, error, stop), 0);
    EXPECT_EQ(error, "Error while get session info.");

    error.clear();
    // With stop already set, GetSessionInfo returns 0 and leaves error empty, so the result reads
    // as a cancel rather than a failure.
    stop.set();
    recorder.setHandler([this](const SentCommand& c, std::span<std::uint8_t> in) { return drive(c, in); });
    EXPECT_EQ(writer.GetSessionInfo(window, error, stop), 0);
    EXPECT_TRUE(error.empty());
}

TEST_F(RawWriter, LeadInAndPauseFromTheLeadInStartIn465GroupsAndOne)
{
    recorder.keepData(false);
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    window.messages();
    ASSERT_EQ(writer.StartDAO(window, error, stop), 1) << error;
    const auto all = writes();
    // Lead-in and pause go out together from -11,634 to 0 in 25-block writes: 465 × 25 = 11,625
    // blocks, then one write of 9 blocks from -9.
    ASSERT_EQ(all.size(), 466u);
    EXPECT_EQ(all.front().lba(), -11634);
    EXPECT_EQ(all[465].lba(), -9);
    EXPECT_EQ(all[465].blocks(), 9);
    EXPECT_EQ(all[465].dataOut.size(), 9u * 2368u);
    EXPECT_EQ(all[0].dataOut.size(), 25u * 2368u);
    const auto lead = progress(driver::kMsgLeadInProgress);
    // Two from GetSessionInfo, the start, one per full group, the end.
    ASSERT_EQ(lead.size(), 2u + 1u + 465u + 1u);
    // Progress starts at 11,634 / 80 = 145 out of 11,634 + 145 = 11,779 and grows by 25 per group.
    // So lead[467] reads 145 + 11,625.
    const std::int64_t base = 11634 / 80;
    EXPECT_EQ(lead[2].wParam, base);
    EXPECT_EQ(lead[2].lParam, 11634 + base);
    EXPECT_EQ(lead[3].wParam, base + 25);
    EXPECT_EQ(lead[467].wParam, base + 465 * 25);
    EXPECT_EQ(lead[467].lParam, 11634 + base);
    EXPECT_EQ(lead.back().wParam, 1);
    EXPECT_EQ(lead.back().lParam, 1);
}

TEST_F(RawWriter, LeadInFromALeadInStartOfZero)
{
    recorder.keepData(false);
    drive.leadInStart = {0, 0, 0};
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    // A lead-in start of zero gives a fixed 4,500-block lead-in and a 2,250-block lead-out.
    EXPECT_EQ(writer.session().leadInLength, 4500);
    EXPECT_EQ(writer.session().leadOutLength, 2250);
    ASSERT_EQ(writer.StartDAO(window, error, stop), 1);
    const auto all = writes();
    // The 4,500 lead-in blocks plus 150 pause blocks start at -4,650 and take 186 writes of 25,
    // ending exactly at LBA 0.
    ASSERT_EQ(all.size(), 186u);
    EXPECT_EQ(all.front().lba(), -4650) << "the fixed lead-in ends at the program area";
    EXPECT_EQ(all.back().lba() + all.back().blocks(), 0);
}

TEST_F(RawWriter, WriteErrorInTheLeadInGives114AndCancelGivesNoText)
{
    recorder.keepData(false);
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    // Every write from -5,000 on fails. Groups start at -11,634 + 25k, so the first failure falls
    // inside the lead-in and gives the lead-in error with the sense line logged.
    drive.onWrite = [](const SentCommand& c) { return c.lba() >= -5000 ? Answer::check(3, 0x0C, 0) : Answer::good(); };
    EXPECT_EQ(writer.StartDAO(window, error, stop), 0);
    EXPECT_EQ(error, "Error while writing lead-in.");
    EXPECT_EQ(log.messages().back().text, "Error: sense key = 03,sense code = 0c,qual_code = 00\r\n");

    error.clear();
    drive.onWrite = {};
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    recorder.clear();
    int groups = 0;
    // Stop is set during the tenth write, and the driver checks it before the next group. So
    // exactly ten writes go out and no error text is set.
    drive.onWrite = [&](const SentCommand&) {
        if (++groups == 10)
            stop.set();
        return Answer::good();
    };
    EXPECT_EQ(writer.StartDAO(window, error, stop), 0);
    EXPECT_EQ(writes().size(), 10u) << "stops within one group";
    EXPECT_TRUE(error.empty());
}

TEST_F(RawWriter, WriteDataEncodesAtMost25BlocksIntoOneBuffer)
{
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    recorder.keepData(false);
    ASSERT_EQ(writer.StartDAO(window, error, stop), 1);
    recorder.keepData(true);
    recorder.clear();
    std::vector<std::uint8_t> audio(26 * 2352, 0x5A);
    // 26 blocks are more than the 25-block encode buffer holds, so WriteData returns 0 and sends
    // nothing.
    EXPECT_EQ(writer.WriteData(0, audio.data(), 26 * 2352, stop), 0);
    EXPECT_TRUE(writes().empty());
    ASSERT_EQ(writer.WriteData(0, audio.data(), 25 * 2352, stop), 1);
    const auto w = writes().at(0);
    // Each 2,352-byte block is followed by its 16 subchannel bytes, so 25 blocks make 59,200
    // bytes.
    ASSERT_EQ(w.dataOut.size(), 25u * 2368u);
    for (std::size_t b = 0; b < 25; ++b) {
        EXPECT_TRUE(std::all_of(w.dataOut.begin() + b * 2368, w.dataOut.begin() + b * 2368 + 2352,
                                [](std::uint8_t v) { return v == 0x5A; }));
    }
    // Block 0: track 1, index 1 (BCD), P flag set at the start of the track.
    EXPECT_EQ(w.dataOut[2352 + 0], 0x01);
    EXPECT_EQ(w.dataOut[2352 + 1], 0x01);
    EXPECT_EQ(w.dataOut[2352 + 2], 0x01);
    EXPECT_EQ(w.dataOut[2352 + 15], 0x80);
}

TEST_F(RawWriter, FinishWritesTheLeadOutFromTheEndAddressAndEjects)
{
    recorder.keepData(false);
    drive.leadInStart = {0, 0, 0};  // short lead-out: 2,250 blocks
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    ASSERT_EQ(writer.StartDAO(window, error, stop), 1);
    // 400 writes of 25 zero blocks fill the 10,000-frame track before the finish.
    for (std::int32_t lba = 0; lba < 10000; lba += 25)
        ASSERT_EQ(writer.WriteData(lba, std::vector<std::uint8_t>(58800).data(), 58800, stop), 1);
    recorder.clear();
    window.messages();
    // The lead-out starts at endAddress.
    writer.endAddress = 10000;
    writer.settings.simulate = true;
    // One NOT READY poll during the finish.
    drive.notReadyPolls = 1;
    const std::size_t before = window.messages().size();
    ASSERT_EQ(writer.FinishDAO(window, error, stop), 1) << error;
    const auto all = writes();
    // The 2,250 lead-out blocks go out in 90 writes of 25, the first at 10,000 and the last at
    // 12,225.
    ASSERT_EQ(all.size(), 90u);
    EXPECT_EQ(all.front().lba(), 10000);
    EXPECT_EQ(all.back().lba(), 10000 + 2225);
    const auto allMessages = window.messages();
    const auto out = std::vector<base::Message>(allMessages.begin() + static_cast<std::ptrdiff_t>(before),
                                                allMessages.end());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().id, driver::kMsgLeadOutProgress);
    // The lead-out progress total is 2,250 plus 150. out[0] is the start and out[1] to out[90] are
    // the groups, so out[90] reads 2,250. The cache flush message and two more steps, at 2,350 and
    // 2,352, follow.
    EXPECT_EQ(out.front().lParam, 2250 + 150);
    EXPECT_EQ(out[90].wParam, 2250);
    EXPECT_EQ(out[91].id, driver::kMsgFlushingCache);
    EXPECT_EQ(out[92].wParam, 2250 + 100);
    EXPECT_EQ(out[93].wParam, 2250 + 102);
    EXPECT_EQ(out.back().wParam, 1);
    EXPECT_EQ(out.back().lParam, 1);
    const auto trays = recorder.sentWithOpcode(cdb::kStartStopUnit);
    ASSERT_EQ(trays.size(), 2u);
    // The simulation ejects the tray and then loads it again.
    EXPECT_EQ(trays[0].cdb[4], 0x02);
    EXPECT_EQ(trays[1].cdb[4], 0x03);
    // The encode buffer is released: no more writes.
    EXPECT_EQ(writer.WriteData(20000, std::vector<std::uint8_t>(2352).data(), 2352, stop), 0);
}

TEST_F(RawWriter, LeadOutWriteErrorGives113)
{
    recorder.keepData(false);
    ASSERT_EQ(writer.GetSessionInfo(window, error, stop), 1);
    // The lead-out begins at endAddress 10,000, so the fifth group, at 10,100, is the first to
    // fail.
    drive.onWrite = [](const SentCommand& c) { return c.lba() >= 10100 ? Answer::check(3, 0x0C, 0) : Answer::good(); };
    writer.endAddress = 10000;
    EXPECT_EQ(writer.FinishDAO(window, error, stop), 0);
    EXPECT_EQ(error, "Error while writing lead-out");
}

} // namespace
