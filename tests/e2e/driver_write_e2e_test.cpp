/*
 * Burns audio tracks through a recorder driver onto a virtual recorder and checks the recorded
 * image. The cases cover session-at-once with and without CD-TEXT, simulation, busy waits, write
 * errors, a stop mid-write, tray handling and each raw data block type. Each test sets config
 * first, because makeRecorder copies it into the VirtualRecorder, then calls burn, which runs the
 * harness's write-thread sequence. The image is read back from the drive's last image path and
 * compared frame by frame with the harness pattern. window collects progress messages, log
 * collects error lines, and the pacer records each wait for a busy recorder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "driver/driver_factory.h"
#include "driver/driver_messages.h"
#include "driver/mmc_driver.h"
#include "driver/raw_driver.h"
#include "driver_write_harness.h"
#include "encode/cd_text_pack_builder.h"
#include "support/temp_dir.h"

using namespace drivere2e;

namespace {

class DriverWrite : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    base::TextLookup texts;
    base::RecordingNotifier window;
    base::RecordingNotifier log;
    base::ManualResetEvent stop;
    std::shared_ptr<testsupport::VirtualPacer> pacer = std::make_shared<testsupport::VirtualPacer>();
    vdrive::VirtualDriveConfig config = VirtualRecorder::blankCdR(dir.path());
    std::unique_ptr<VirtualRecorder> recorder;
    std::unique_ptr<driver::CDRDriver> drv;

    // driverSetting: 1 session-at-once, 2 raw.
    void makeRecorder(int driverSetting)
    {
        // Rebuilding replaces the previous recorder and driver, so loops that call this start from
        // a fresh drive with the current config.
        recorder = std::make_unique<VirtualRecorder>(dir.path(), config);
        // The transport must report exactly one writer; that writer's product name is passed to
        // the factory.
        ASSERT_EQ(recorder->transport().writers().size(), 1u);
        auto made = driver::createRecorderDriver(driverSetting, recorder->transport().writers()[0].product,
                                                 &recorder->transport(), texts);
        ASSERT_TRUE(made.driver);
        drv = std::move(made.driver);
        drv->setPacer(pacer);
        drv->setLogWindow(&log);
    }

    HarnessResult burn(const std::vector<TrackSpec>& tracks, HarnessOptions options = {})
    {
        return runWriteThread(*drv, tracks, options, window, stop);
    }

    std::filesystem::path lastImage() const { return recorder->drive().status().lastImage; }

    // The .bin must hold exactly the tracks' frames back to back, 2352 bytes each, and each frame
    // must equal fillPatternFrame for its 0-based track and frame. FAIL returns at the first bad
    // frame and names the track 1-based.
    static void expectAudio(const RecordedImage& image, const std::vector<TrackSpec>& tracks)
    {
        std::size_t total = 0;
        for (const auto& t : tracks)
            total += static_cast<std::size_t>(t.frames);
        ASSERT_EQ(image.bin.size(), total * 2352);
        std::size_t at = 0;
        std::array<std::uint8_t, 2352> expected{};
        for (std::size_t t = 0; t < tracks.size(); ++t)
            for (std::int32_t f = 0; f < tracks[t].frames; ++f, at += 2352) {
                fillPatternFrame(static_cast<int>(t), f, expected.data());
                if (!std::equal(expected.begin(), expected.end(), image.bin.begin() + static_cast<std::ptrdiff_t>(at)))
                    FAIL() << "track " << t + 1 << " frame " << f;
            }
    }

    std::vector<std::string> logLines() const
    {
        std::vector<std::string> out;
        for (const auto& m : log.messages())
            out.push_back(m.text);
        return out;
    }
};

// Lengths are in frames, 75 per second: 1000 frames is 00:13:25 and 3000 frames is 00:40:00. The
// non-ASCII performer is checked verbatim in the cue sheet.
const std::vector<TrackSpec> kThreeTracks = {
    {1000, "First", "Alpha"}, {2000, "Second", "Beyoncé"}, {3010, "Third", "Gamma"}};

// --- session-at-once -------------------------------------------------------------------

TEST_F(DriverWrite, SessionAtOnceWithoutCdText)
{
    makeRecorder(1);
    EXPECT_EQ(drv->name(), "MMC");
    const HarnessResult r = burn(kThreeTracks);
    ASSERT_TRUE(r.ok()) << r.errorText;
    ASSERT_FALSE(lastImage().empty());
    const RecordedImage image = readImage(lastImage());
    expectAudio(image, kThreeTracks);
    EXPECT_EQ(cueValues(image.cue, "TRACK"), (std::vector<std::string>{"01 AUDIO", "02 AUDIO", "03 AUDIO"}));
    // Index values are offsets into the .bin. Track 2 starts after 1000 frames (13 s 25 frames)
    // and track 3 after 3000 frames (40 s), and no index 00 lines appear.
    EXPECT_EQ(cueValues(image.cue, "INDEX"), (std::vector<std::string>{"01 00:00:00", "01 00:13:25", "01 00:40:00"}));
    EXPECT_TRUE(cueValues(image.cue, "TITLE").empty());
    EXPECT_TRUE(image.cdt.empty());
    EXPECT_TRUE(image.sub.empty());
    EXPECT_TRUE(recorder->drive().status().trayOpen) << "ejected after the write";
    EXPECT_EQ(window.messages().back().id, driver::kMsgLeadOutProgress);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(DriverWrite, SessionAtOnceWithCdText)
{
    makeRecorder(1);
    HarnessOptions options;
    options.cdText = true;
    const HarnessResult r = burn(kThreeTracks, options);
    ASSERT_TRUE(r.ok()) << r.errorText;
    const RecordedImage image = readImage(lastImage());
    expectAudio(image, kThreeTracks);
    EXPECT_EQ(cueValues(image.cue, "TITLE"),
              (std::vector<std::string>{"\"Album\"", "\"First\"", "\"Second\"", "\"Third\""}));
    EXPECT_EQ(cueValues(image.cue, "PERFORMER"),
              (std::vector<std::string>{"\"Artist\"", "\"Alpha\"", "\"Beyoncé\"", "\"Gamma\""}));
    // The packs the drive received are the encoder's, in order.
    const auto* mmc = dynamic_cast<driver::MmcDriver*>(drv.get());
    ASSERT_NE(mmc, nullptr);
    const auto& packs = mmc->cdTextEncoder()->packs();
    // Each CD-TEXT pack is 18 bytes, so the .cdt must be exactly the encoder's packs laid end to
    // end.
    ASSERT_EQ(image.cdt.size(), packs.size() * 18);
    for (std::size_t i = 0; i < packs.size(); ++i)
        EXPECT_TRUE(std::equal(packs[i].begin(), packs[i].end(), image.cdt.begin() + static_cast<std::ptrdiff_t>(i * 18)))
            << "pack " << i;
}

TEST_F(DriverWrite, SimulationRecordsNothingAndReloadsTheTray)
{
    makeRecorder(1);
    HarnessOptions options;
    options.simulate = true;
    options.cdText = true;
    // Simulation leaves no image, keeps the tray closed and leaves the disc blank with its full
    // capacity.
    ASSERT_TRUE(burn(kThreeTracks, options).ok());
    EXPECT_TRUE(lastImage().empty());
    EXPECT_FALSE(recorder->drive().status().trayOpen);
    EXPECT_EQ(drv->TestUnitReady(), driver::kUnitReady);  // takes the unit attention of the reload
    int blank = 0;
    std::int32_t capacity = 0;
    ASSERT_EQ(drv->ReadDiscStatus(blank, capacity), 1);
    EXPECT_EQ(blank, 1);
    EXPECT_GT(capacity, 300000);
}

TEST_F(DriverWrite, BusyRecorderIsWaitedFor)
{
    config.faults.busyCueSheet = 2;
    config.faults.busyWrite = 3;
    makeRecorder(1);
    const HarnessResult r = burn({{600, "One", "P"}});
    ASSERT_TRUE(r.ok()) << r.errorText;
    // One pacer pause per busy answer: two for the cue sheet and three for the write. No line is
    // logged for busy answers.
    EXPECT_EQ(pacer->pauses.size(), 2u + 3u);
    EXPECT_FALSE(lastImage().empty());
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(DriverWrite, RawFinishWaitsForTheRecorderAfterTheLeadOut)
{
    config.faults.busyWrite = 2;
    config.faults.busyAfterLeadOut = 3;
    makeRecorder(2);
    const HarnessResult r = burn({{600, "One", "P"}});
    ASSERT_TRUE(r.ok()) << r.errorText;
    // Two pauses for the busy write and three after the lead-out.
    EXPECT_EQ(pacer->pauses.size(), 2u + 3u);
    EXPECT_FALSE(lastImage().empty());
    // Lead-out progress: after the flush (+100) every poll adds 2.
    std::vector<std::int64_t> afterFlush;
    bool flushed = false;
    for (const auto& m : window.messages()) {
        if (m.id == driver::kMsgFlushingCache)
            flushed = true;
        else if (flushed && m.id == driver::kMsgLeadOutProgress)
            afterFlush.push_back(m.wParam);
    }
    // The three busy polls after the lead-out give three steps of 2 after 6850, and the sequence
    // ends with 1.
    EXPECT_EQ(afterFlush, (std::vector<std::int64_t>{6850, 6852, 6854, 6856, 1}));
}

TEST_F(DriverWrite, WriteErrorsEndWithTheirMessageAndSenseLine)
{
    // A negative block lies in the pause that StartDAO writes, so the failure is reported at
    // StartDAO before any track data.
    config.faults.writeError = vdrive::BlockFault{-100};  // inside the pause before track 1
    makeRecorder(1);
    HarnessResult r = burn(kThreeTracks);
    EXPECT_EQ(r.failedAt, HarnessResult::Stage::StartDAO);
    EXPECT_EQ(r.errorText, "Error while writing data to CDR. Please select a slower writing speed to retry.");
    ASSERT_FALSE(log.messages().empty());
    EXPECT_EQ(log.messages().back().text.rfind("Error: sense key = 03,", 0), 0u) << log.messages().back().text;
    EXPECT_TRUE(lastImage().empty());
}

TEST_F(DriverWrite, AudioWriteErrorFailsWriteData)
{
    // Block 1500 is the first block of the 61st 25-frame unit, so 60 units (1500 frames) count as
    // written and exactly one error line is logged.
    config.faults.writeError = vdrive::BlockFault{1500};
    makeRecorder(1);
    const HarnessResult r = burn(kThreeTracks);
    EXPECT_EQ(r.failedAt, HarnessResult::Stage::WriteData);
    EXPECT_EQ(r.framesWritten, 1500);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_TRUE(lastImage().empty());
}

TEST_F(DriverWrite, StopEventMidWriteEndsWithoutTextOrImage)
{
    // Covers both session-at-once and raw; stop is reset because the event stays set from the
    // previous round.
    for (int setting : {1, 2}) {
        makeRecorder(setting);
        stop.reset();
        HarnessOptions options;
        options.stopBeforeUnit = 10;
        const HarnessResult r = burn(kThreeTracks, options);
        EXPECT_EQ(r.failedAt, HarnessResult::Stage::WriteData) << setting;
        // Units 0 to 9 of 25 frames each are written before the stop is set ahead of unit 10; a
        // stop leaves errorText empty.
        EXPECT_EQ(r.framesWritten, 250);
        EXPECT_TRUE(r.errorText.empty());
        EXPECT_TRUE(lastImage().empty());
    }
}

TEST_F(DriverWrite, LoadUnloadClosesThePassThroughHandle)
{
    makeRecorder(1);
    // The handle is opened first so the test can see LoadUnload(true) close it.
    ASSERT_TRUE(recorder->transport().OpenDevice());
    ASSERT_EQ(drv->LoadUnload(true), 1);
    EXPECT_FALSE(recorder->transport().hasOpenDevice());
    EXPECT_TRUE(recorder->drive().status().trayOpen);
    // Not ready while the tray is open, and this command opens the handle again.
    EXPECT_EQ(drv->TestUnitReady(), driver::kUnitNotReady);
    EXPECT_TRUE(recorder->transport().hasOpenDevice()) << "the next command opens it again";
    ASSERT_EQ(drv->LoadUnload(false), 1);
    EXPECT_FALSE(recorder->drive().status().trayOpen);
    EXPECT_EQ(drv->TestUnitReady(), driver::kUnitReady);
}

// --- raw -------------------------------------------------------------------------------------

struct RawCase {
    std::set<int> accepted;
    int chosen;
};

// Parameterised by the raw data block types the recorder accepts and the type the driver is
// expected to choose.
class RawWrite : public DriverWrite, public ::testing::WithParamInterface<RawCase> {};

TEST_P(RawWrite, EachSubchannelModeRecordsTracksAudioAndSubchannel)
{
    config.rawBlockTypes = GetParam().accepted;
    makeRecorder(2);
    EXPECT_EQ(drv->name(), "RAW");
    const std::vector<TrackSpec> tracks = {{1000, "A", "P"}, {2010, "B", "P"}};
    const HarnessResult r = burn(tracks);
    ASSERT_TRUE(r.ok()) << r.errorText << " " << (logLines().empty() ? "" : logLines().back());
    EXPECT_EQ(dynamic_cast<driver::RawDriver&>(*drv).dataBlockType(), GetParam().chosen);
    ASSERT_FALSE(lastImage().empty());
    const RecordedImage image = readImage(lastImage());
    expectAudio(image, tracks);
    EXPECT_TRUE(cueValues(image.cue, "TITLE").empty()) << "no CD-TEXT in raw writes";
    // Track 2's pre-gap is the last 2 seconds of track 1.
    EXPECT_EQ(cueValues(image.cue, "INDEX"), (std::vector<std::string>{"01 00:00:00", "00 00:11:25", "01 00:13:25"}));
    // 96 subchannel bytes for each of the 3010 frames (1000 + 2010). Track 2's index 00 at 850
    // frames, 00:11:25, is 1000 minus the 150-frame pregap.
    ASSERT_EQ(image.sub.size(), 3010u * 96u);
    struct QCase {
        std::size_t sector;
        std::uint8_t track, index, amin, asec, aframe;
    };
    // Expected Q values are in BCD, with absolute time equal to the sector plus 150 frames. Sector
    // 900 is 1050 frames, 00:14:00, inside track 2's index 00; sector 1000 is 1150, 00:15:25;
    // sector 3009 is 3159, 00:42:09.
    for (const QCase q : {QCase{0, 0x01, 0x01, 0x00, 0x02, 0x00}, QCase{900, 0x02, 0x00, 0x00, 0x14, 0x00},
                          QCase{1000, 0x02, 0x01, 0x00, 0x15, 0x25}, QCase{3009, 0x02, 0x01, 0x00, 0x42, 0x09}}) {
        // Bytes 1, 2 and 7 to 9 of Q are track, index and absolute minute, second and frame; the
        // low nibble of byte 0 is the ADR mode.
        const std::uint8_t* sub = image.sub.data() + q.sector * 96 + 12;  // Q after the 12 bytes of P
        if ((sub[0] & 0x0F) != 1)
            continue;  // a mode-2/3 block carries no position
        EXPECT_EQ(sub[1], q.track) << q.sector;
        EXPECT_EQ(sub[2], q.index) << q.sector;
        EXPECT_EQ(sub[7], q.amin) << q.sector;
        EXPECT_EQ(sub[8], q.asec) << q.sector;
        EXPECT_EQ(sub[9], q.aframe) << q.sector;
    }
}

// A single accepted type must be chosen as it is; with all three accepted the driver picks 1. The
// case names are OnlyChooses1, OnlyChooses3, OnlyChooses2 and AllChooses1.
INSTANTIATE_TEST_SUITE_P(Modes, RawWrite,
                         ::testing::Values(RawCase{{1}, 1}, RawCase{{3}, 3}, RawCase{{2}, 2}, RawCase{{1, 2, 3}, 1}),
                         [](const ::testing::TestParamInfo<RawCase>& info) {
                             const std::string chosen = "Chooses" + std::to_string(info.param.chosen);
                             return info.param.accepted.size() == 1 ? "Only" + chosen : "All" + chosen;
                         });

TEST_F(DriverWrite, RawWithNoAcceptedModeFailsWith116)
{
    // A recorder without raw writing, and one that takes none of the three data block types.
    for (const bool raw : {false, true}) {
        config.raw = raw;
        // With raw false all three types are kept but raw writing is off; with raw true none are
        // accepted. Both fail before any write, at GetSessionInfo.
        config.rawBlockTypes = raw ? std::set<int>{} : std::set<int>{1, 2, 3};
        makeRecorder(2);
        const HarnessResult r = burn(kThreeTracks);
        EXPECT_EQ(r.failedAt, HarnessResult::Stage::GetSessionInfo);
        EXPECT_EQ(r.errorText, "Error while setting writing parameter.");
    }
}

} // namespace
