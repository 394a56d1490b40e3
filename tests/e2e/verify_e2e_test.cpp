// The verify after burning, through the whole engine and the virtual
// recorder: the burn writes, the recorder keeps the disc in until the verify
// has read every track back, and the outcome names what it found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "base/message_queue.h"
#include "base/prompter.h"
#include "base/recording_notifier.h"
#include "base/text_lookup.h"
#include "burn/burn_messages.h"
#include "burn/burn_now.h"
#include "burn/burn_session.h"
#include "burn/ejector.h"
#include "device/driver_choice.h"
#include "driver/driver_factory.h"
#include "driver_write_harness.h"
#include "layout/file_inspection.h"
#include "layout/track_list_model.h"
#include "support/audio_tools.h"
#include "support/session_runner.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"

namespace {

using burn::BurnState;

// Passes the workers' messages on; the one message named is held in the
// posting worker until the test releases it, so that a test can act while
// the worker is known to be at that point.
class HoldingNotifier final : public base::Notifier {
public:
    HoldingNotifier(base::Notifier& inner, int id, std::int64_t wParam) : inner_(inner), id_(id), wParam_(wParam) {}
    ~HoldingNotifier() override { release.set(); }

    void post(base::Message m) override
    {
        const bool hold = m.id == id_ && m.wParam == wParam_;
        inner_.post(std::move(m));
        if (hold)
            release.wait(std::chrono::seconds(60));
    }
    void send(base::Message m) override { inner_.send(std::move(m)); }

    base::ManualResetEvent release;

private:
    base::Notifier& inner_;
    int id_;
    std::int64_t wParam_;
};

// Remembers every verify stage label the dialog showed.
class LabelObserver final : public burn::BurnSessionObserver {
public:
    void viewChanged(const burn::BurnDialogView& view) override
    {
        const std::string& label = view.stageLabels[burn::kStageVerify];
        if (view.stages[burn::kStageVerify] == burn::StageMark::Active
            && (labels.empty() || labels.back() != label))
            labels.push_back(label);
        if (!view.timeText.empty())
            timeText = view.timeText;
    }
    void closeView(bool) override {}
    std::vector<std::string> labels;
    std::string timeText;
};

class VerifyE2E : public ::testing::Test {
protected:
    void makeRecorder(device::DriverKind kind, vdrive::VirtualDriveConfig config)
    {
        // The eject after a failed burn uses the recorder and driver replaced here.
        ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(20)));
        recorder = std::make_unique<drivere2e::VirtualRecorder>(dir / "images", config);
        device::DriverChoice choice;
        choice.kind = kind;
        drv = driver::makeDriver(choice, texts);
        ASSERT_TRUE(drv);
        drv->setTransport(&recorder->transport());
        drv->setPacer(std::make_shared<testsupport::VirtualPacer>());
        drv->setLogWindow(&log);
    }

    static vdrive::VirtualDriveConfig blank() { return drivere2e::VirtualRecorder::blankCdR({}); }

    void add(const std::filesystem::path& path)
    {
        layout::AddRequest request;
        request.path = path.string();
        layout::InspectionResult r = layout::inspectFile(request, texts);
        ASSERT_EQ(r.outcome, layout::InspectionResult::Outcome::Added) << r.error;
        r.item.initiallyChecked = true;
        tracks.insertRow(r.item);
    }

    std::filesystem::path wave(const std::string& name, testsupport::WaveSpec spec)
    {
        const auto path = dir / name;
        testsupport::writeWaveFile(path, spec);
        return path;
    }

    // A WAVE file of music-like samples (no repeating pattern).
    std::filesystem::path music(const std::string& name, testsupport::WaveSpec spec)
    {
        const auto path = dir / name;
        testsupport::writeWaveSamples(path, spec, testsupport::musicSamples(spec));
        return path;
    }

    // Encoded from music-like samples with a Debian tool; empty when the tool is missing.
    std::filesystem::path encoded(const std::string& name, testsupport::WaveSpec spec, const std::string& tool)
    {
        if (!testsupport::haveTool(tool))
            return {};
        const auto source = music(name + ".source.wav", spec);
        const auto path = dir / name;
        if (tool == "lame")
            EXPECT_TRUE(testsupport::run("lame --quiet " + testsupport::shellQuoted(source) + " "
                                         + testsupport::shellQuoted(path)));
        else
            EXPECT_TRUE(testsupport::encodeWave(source, path));
        return path;
    }

    std::unique_ptr<burn::BurnSession> open(base::Notifier* workerMessages = nullptr)
    {
        base::ScriptedPrompter first({base::Answer::No}, base::Answer::Yes);
        settings.verify = true;
        burn::BurnNowContext context{tracks, drv.get(), &recorder->transport(), "Album", "Artist",
                                     settings, texts, first, {}};
        auto prepared = burn::burnNow(context);
        if (!prepared)
            return nullptr;
        prompter = std::make_unique<base::ScriptedPrompter>(std::vector<base::Answer>{}, base::Answer::Yes);
        auto session = std::make_unique<burn::BurnSession>(
            std::move(*prepared),
            burn::BurnSession::Services{texts, *prompter, workerMessages ? *workerMessages : messages, &log, ejector});
        session->setObserver(&observer);
        return session;
    }

    void runToEnd(burn::BurnSession& session)
    {
        ASSERT_TRUE(testsupport::runSessionToEnd(session, messages, std::chrono::seconds(120)));
    }

    bool logHas(const std::string& text) const
    {
        const auto lines = log.messages();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const base::Message& m) { return m.text.find(text) != std::string::npos; });
    }

    std::string verified(std::size_t tracks, const char* offset) const
    {
        return "Verified: " + std::to_string(tracks) + " tracks identical to their sources (offset " + offset
            + " samples)";
    }

    testsupport::TempDir dir;
    base::TextLookup texts;
    layout::TrackListModel tracks{texts};
    std::unique_ptr<drivere2e::VirtualRecorder> recorder;
    std::unique_ptr<driver::CDRDriver> drv;
    burn::BurnSettings settings;
    std::unique_ptr<base::ScriptedPrompter> prompter;
    base::MessageQueue messages;
    base::RecordingNotifier log;
    burn::Ejector ejector;
    LabelObserver observer;
};

// WAVE, resampled WAVE, MP3 and 24-bit FLAC (reduced with its seeded dither)
// sources come back from the disc identical to what their producers make
// again, with both writers, with and without normalisation; the tray opens
// only after the verify.
TEST_F(VerifyE2E, EveryKindOfSourceComesBackIdenticalAndTheTrayOpensAfterwards)
{
    const struct {
        const char* name;
        device::DriverKind kind;
        bool normalize;
    } cases[] = {
        {"session-at-once", device::DriverKind::Mmc, false},
        {"raw, normalised", device::DriverKind::Raw, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tracks.deleteAll();
        observer.labels.clear();
        observer.timeText.clear();
        makeRecorder(c.kind, blank());
        add(wave("stereo44.wav", {44100, 2, 16, 44100 * 3 + 1234}));
        add(music("mono22.wav", {22050, 1, 16, 22050 * 7 / 2}));
        add(music("stereo48.wav", {48000, 2, 16, 48000 * 3}));
        if (const auto mp3 = encoded("music.mp3", {44100, 2, 16, 44100 * 3}, "lame"); !mp3.empty())
            add(mp3);
        if (const auto flac = encoded("music24.flac", {44100, 2, 24, 44100 * 3}, "flac"); !flac.empty())
            add(flac);
        settings.normalize.normalize = c.normalize;
        settings.normalize.minRatio = 99; // every source is outside the band: all are scaled
        auto session = open();
        ASSERT_TRUE(session);
        session->pressAction();
        runToEnd(*session);
        ASSERT_EQ(session->state(), BurnState::Succeeded) << session->view().errorText;
        const std::size_t count = tracks.rowCount();
        EXPECT_EQ(session->view().verifyText, verified(count, "+0"));
        EXPECT_TRUE(logHas(verified(count, "+0")));
        EXPECT_EQ(session->view().stages[burn::kStageVerify], burn::StageMark::Done);
        std::vector<std::string> expected;
        for (std::size_t t = 1; t <= count; ++t)
            expected.push_back("Verifying track " + std::to_string(t));
        EXPECT_EQ(observer.labels, expected);
        EXPECT_EQ(observer.timeText.rfind("Elapsed ", 0), 0u) << observer.timeText;
        EXPECT_TRUE(recorder->drive().status().trayOpen);
        EXPECT_EQ(ejector.attempts(), 0); // the write thread opened it
    }
}

// The recorder writes (and reads) its audio shifted: the verify finds the
// combined offset on the first track with content and compares every track
// there, WAVE, resampled, MP3 and 24-bit FLAC alike; the samples pushed past
// either end of the disc are the only ones not compared.
TEST_F(VerifyE2E, TheRecordersOffsetIsFoundAndEveryTrackComparedAtIt)
{
    const struct {
        int writeOffset;
        int readOffset;
        const char* found;
    } cases[] = {
        {0, 0, "+0"}, {30, 0, "+30"}, {-588, 0, "-588"}, {1200, 0, "+1200"}, {30, 667, "+697"},
    };
    // Silence first: the offset shows only where there is content.
    const testsupport::WaveSpec silent{44100, 2, 16, 44100 * 4};
    testsupport::writeWaveSamples(dir / "silence.wav", silent, std::vector<std::int32_t>(silent.frames * 2, 0));
    add(dir / "silence.wav");
    add(music("stereo44.wav", {44100, 2, 16, 44100 * 4 + 123}));
    add(music("mono22.wav", {22050, 1, 16, 22050 * 4}));
    if (const auto mp3 = encoded("music.mp3", {44100, 2, 16, 44100 * 4}, "lame"); !mp3.empty())
        add(mp3);
    if (const auto flac = encoded("music24.flac", {44100, 2, 24, 44100 * 4}, "flac"); !flac.empty())
        add(flac);
    settings.normalize.normalize = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found);
        auto config = blank();
        config.writeOffset = c.writeOffset;
        config.readOffset = c.readOffset;
        makeRecorder(device::DriverKind::Mmc, config);
        auto session = open();
        session->pressAction();
        runToEnd(*session);
        ASSERT_EQ(session->state(), BurnState::Succeeded) << session->view().errorText;
        EXPECT_EQ(session->view().verifyText, verified(tracks.rowCount(), c.found));
    }
}

// A block recorded with changed bytes while every command answered GOOD (a
// marginal burn) fails the burn naming the track, the time of its first
// changed sample and how many samples differ (every 97th byte of the block:
// 25 samples). When the damage lies in the window of the first track, the
// offset comes from the next track and the first is still named.
TEST_F(VerifyE2E, AMarginalBlockFailsTheBurnNamingTrackTimeAndSamples)
{
    const struct {
        int lba;
        const char* text;
    } cases[] = {
        {450 + 100, "Verify failed: track 2 differs from its source at 00:01.25 (25 differing samples)."},
        {250, "Verify failed: track 1 differs from its source at 00:03.25 (25 differing samples)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lba);
        tracks.deleteAll();
        auto config = blank();
        config.faults.corruptWrite = vdrive::BlockFault{c.lba, vdrive::Repeat::Always};
        makeRecorder(device::DriverKind::Mmc, config);
        // Tracks of 450 and 525 frames (the layout rounds lengths up to whole seconds, plus one).
        add(wave("a.wav", {44100, 2, 16, 44100 * 5}));
        add(wave("b.wav", {44100, 2, 16, 44100 * 6}));
        settings.normalize.normalize = false;
        auto session = open();
        session->pressAction();
        runToEnd(*session);
        EXPECT_EQ(session->state(), BurnState::Failed);
        EXPECT_EQ(session->view().errorText, c.text);
        EXPECT_TRUE(logHas(c.text));
        ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(20)));
        EXPECT_TRUE(recorder->drive().status().trayOpen);
    }
}

// A block the recorder cannot read fails the burn naming the track and the
// recorder's sense line, whether it lies in the window the offset search
// reads or later in the disc; the session ejects as after a failed write.
TEST_F(VerifyE2E, AReadErrorFailsTheBurnWithTheSenseLine)
{
    const struct {
        int lba;
        int track;
    } cases[] = {
        {260, 1},            // the middle second of track 1: the offset search
        {450 + 4 * 75, 2},   // inside track 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lba);
        tracks.deleteAll();
        auto config = blank();
        config.faults.readError = vdrive::BlockFault{c.lba, vdrive::Repeat::Always};
        makeRecorder(device::DriverKind::Mmc, config);
        // Tracks of 450 and 525 frames (the layout rounds lengths up to whole seconds, plus one).
        add(wave("a.wav", {44100, 2, 16, 44100 * 5}));
        add(wave("b.wav", {44100, 2, 16, 44100 * 6}));
        settings.normalize.normalize = false;
        auto session = open();
        session->pressAction();
        runToEnd(*session);
        EXPECT_EQ(session->state(), BurnState::Failed);
        const std::string text = "Verify failed: track " + std::to_string(c.track)
            + " could not be read back. Error: sense key = 03,sense code = 11,qual_code = 05";
        EXPECT_EQ(session->view().errorText, text);
        EXPECT_TRUE(logHas(text));
        EXPECT_TRUE(session->view().verifyText.empty());
        ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(20)));
        EXPECT_TRUE(recorder->drive().status().trayOpen);
    }
}

// Cancel while track 2 is being read back: the cancelled page says the disc
// is not verified, nothing claims it is, and the tray opens.
TEST_F(VerifyE2E, ACancelledVerifyIsReportedAsNotVerified)
{
    makeRecorder(device::DriverKind::Mmc, blank());
    add(wave("a.wav", {44100, 2, 16, 44100 * 4}));
    add(wave("b.wav", {44100, 2, 16, 44100 * 30}));
    settings.normalize.normalize = false;
    HoldingNotifier holding(messages, burn::kMsgVerifyTrack, 2);
    auto session = open(&holding);
    session->pressAction();
    ASSERT_TRUE(testsupport::runSessionUntil(
        *session, messages, [&] { return session->view().stageLabels[burn::kStageVerify] == "Verifying track 2"; },
        std::chrono::seconds(60)));
    // Escape asks nothing now: the disc is written.
    session->requestClose();
    holding.release.set();
    EXPECT_TRUE(prompter->asked().empty());
    EXPECT_EQ(session->state(), BurnState::Cancelled);
    EXPECT_EQ(session->view().page, burn::BurnPage::Cancelled);
    EXPECT_EQ(session->view().cancelledText, texts.text(burn::kTextVerifyCancelled));
    runToEnd(*session);
    EXPECT_EQ(session->state(), BurnState::Cancelled);
    EXPECT_TRUE(session->view().verifyText.empty());
    EXPECT_FALSE(logHas("Verified:"));
    ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(20)));
    EXPECT_TRUE(recorder->drive().status().trayOpen);
}

// A simulation writes nothing, so nothing is read back, whatever the box says.
TEST_F(VerifyE2E, ASimulationIsNeverVerified)
{
    makeRecorder(device::DriverKind::Mmc, blank());
    add(wave("a.wav", {44100, 2, 16, 44100 * 4}));
    settings.normalize.normalize = false;
    settings.simulate = true;
    auto session = open();
    EXPECT_FALSE(session->view().parameters.verifyEnabled);
    session->setSimulate(false);
    EXPECT_TRUE(session->view().parameters.verifyEnabled);
    session->setSimulate(true);
    session->pressAction();
    runToEnd(*session);
    ASSERT_EQ(session->state(), BurnState::Succeeded);
    EXPECT_TRUE(session->view().verifyText.empty());
    EXPECT_EQ(session->view().stageLabels[burn::kStageVerify], "");
    EXPECT_TRUE(session->settings().verify); // the box keeps its value for the next real write
}

} // namespace
