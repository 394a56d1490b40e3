// Burning and importing agree: a CD layout burned with CD-TEXT to the
// virtual recorder, its image loaded into a virtual reader, named from its
// CD-TEXT and extracted, gives WAVE files whose samples are the sources' as
// the burn wrote them (cut or filled to each track's frames).
#include <gtest/gtest.h>


#include "audio/producers.h"
#include "base/message_queue.h"
#include "base/prompter.h"
#include "base/recording_notifier.h"
#include "base/text_lookup.h"
#include "burn/burn_now.h"
#include "burn/burn_session.h"
#include "burn/ejector.h"
#include "device/driver_choice.h"
#include "driver/driver_factory.h"
#include "byte_collecting_sink.h"
#include "driver_write_harness.h"
#include "import/extraction_controller.h"
#include "import/import_controller.h"
#include "layout/add_request.h"
#include "layout/file_inspection.h"
#include "layout/layout_messages.h"
#include "layout/track_list_model.h"
#include "support/scsi_target_port.h"
#include "support/session_runner.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using CollectingSink = drivere2e::ByteCollectingSink;

// Plays the "Inexact Match" and "Extracting Audio Track" windows.
class Front final : public cdimport::MatchChooser, public cdimport::ExtractionRunner {
public:
    // Keeps references only, so the lookup and prompter must outlive this object; both are passed
    // on to every extraction controller it creates.
    Front(const base::TextLookup& texts, base::Prompter& prompter) : texts_(texts), prompter_(prompter) {}

    // Gives no selection for any inexact-match choice it is offered.
    std::optional<std::size_t> choose(const cdimport::MatchChoice&) override { return std::nullopt; }
    void runExtraction(cdimport::ExtractJob job) override
    {
        // Each extraction gets a queue of its own, which this method pumps, so the extraction is
        // over by the time the method returns.
        base::MessageQueue messages;
        cdimport::ExtractionController extraction(std::move(job), {texts_, prompter_, messages, &mainWindow, &log});
        extraction.start();
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        // The loop goes on after the state leaves Running while workers are still alive, so their
        // last messages are still handled; the deadline stops it after 120 s, and each dispatch
        // waits at most 10 ms.
        while ((extraction.state() == cdimport::ExtractionController::State::Running || extraction.workersRunning())
               && std::chrono::steady_clock::now() < deadline)
            messages.dispatch([&](const base::Message& m) { extraction.handle(m); }, 10ms);
        // The final state is kept so the test can check for Finished after the extraction returns.
        state = extraction.state();
    }

    // mainWindow collects what the extraction reports, such as the extracted files the test reads
    // later by message id.
    base::RecordingNotifier mainWindow, log;
    cdimport::ExtractionController::State state = cdimport::ExtractionController::State::Idle;

private:
    const base::TextLookup& texts_;
    base::Prompter& prompter_;
};

TEST(ImportRoundTrip, ExtractedTracksHoldTheBurnedAudioAndTheirCdTextNames)
{
    testsupport::TempDir dir;
    base::TextLookup texts;

    // The layout: sources of three formats, one of a fraction of a second.
    layout::TrackListModel tracks{texts};
    // The last field of each spec is a multiple of its rate: 3, 2.5 and one third of the rate.
    const std::vector<std::pair<std::string, testsupport::WaveSpec>> sources{
        {"Opening.wav", {44100, 2, 16, 44100 * 3}},
        {"Mono Song.wav", {22050, 1, 16, 22050 * 5 / 2}},
        {"Short.wav", {48000, 2, 16, 48000 / 3}},
    };
    // Rows are inserted in source order, and the checks below pair row i here with row i of the
    // import.
    for (const auto& [name, spec] : sources) {
        testsupport::writeWaveFile(dir / name, spec);
        layout::AddRequest request;
        request.path = (dir / name).string();
        layout::InspectionResult r = layout::inspectFile(request, texts);
        // A file that inspection does not add stops the test here and prints the inspection's
        // error.
        ASSERT_EQ(r.outcome, layout::InspectionResult::Outcome::Added) << r.error;
        r.item.initiallyChecked = true;
        tracks.insertRow(r.item);
    }

    // The burn, with CD-TEXT, to the virtual recorder.
    drivere2e::VirtualRecorder recorder(dir / "images", drivere2e::VirtualRecorder::blankCdR({}));
    device::DriverChoice choice;
    choice.kind = device::DriverKind::Mmc;
    choice.cdTextCapable = true;
    auto drv = driver::makeDriver(choice, texts);
    ASSERT_TRUE(drv);
    drv->setTransport(&recorder.transport());
    drv->setPacer(std::make_shared<testsupport::VirtualPacer>());
    burn::BurnSettings burnSettings;
    // Normalizing is off, and the expected audio below takes its gain from the same settings, so
    // both sides scale the samples alike.
    burnSettings.normalize.normalize = false;
    burnSettings.writeCdText = true;
    base::ScriptedPrompter prompter({}, base::Answer::No); // keeps the tracks that are converted
    burn::BurnNowContext context{tracks, drv.get(), &recorder.transport(), "Round Trip", "Sonatrix Band",
                                 burnSettings, texts, prompter, {}};
    // burnNow gives an empty result when it cannot prepare a burn, and the test stops there;
    // otherwise the prepared burn moves into the session.
    auto prepared = burn::burnNow(context);
    ASSERT_TRUE(prepared);
    base::MessageQueue burnMessages;
    base::RecordingNotifier burnLog;
    burn::Ejector ejector;
    base::ScriptedPrompter burnPrompter({}, base::Answer::Yes);
    burn::BurnSession session(std::move(*prepared), {texts, burnPrompter, burnMessages, &burnLog, ejector});
    // The action starts the burn, and runSessionToEnd pumps burnMessages for up to 120 s until the
    // session ends.
    session.pressAction();
    ASSERT_TRUE(testsupport::runSessionToEnd(session, burnMessages, 120s));
    ASSERT_EQ(session.state(), burn::BurnState::Succeeded) << session.view().errorText;
    // lastImage is the cue sheet the recorder wrote, and it is empty if no image was written.
    const fs::path cue = recorder.drive().status().lastImage;
    ASSERT_FALSE(cue.empty());

    // The image in a reader. It answers READ TOC format 5 from the CD-TEXT
    // packs the recorder received (the .cdt beside the image), as a drive
    // does from the disc's lead-in.
    vdrive::VirtualDriveConfig readerConfig;
    // The reader is not a writer, keeps no state, and plays the burned cue as a pressed disc.
    readerConfig.name = "Reader";
    readerConfig.writer = false;
    readerConfig.persistState = false;
    readerConfig.imageFolder = dir / "reader";
    readerConfig.medium.kind = vdrive::MediumKind::PressedDisc;
    readerConfig.medium.image = cue;
    vdrive::VirtualDrive reader(readerConfig);

    cdimport::ImportSettings settings;
    // Both the database and the extraction folder are inside the temporary folder, so the test
    // writes nothing outside it.
    settings.cdPlayerDatabase = dir / "Cdplayer.ini";
    settings.tempDir = (dir / "extracted").string();
    base::ScriptedPrompter importPrompter;
    base::MessageQueue importMessages;
    cdimport::RequestSpacing spacing(std::make_shared<testsupport::VirtualPacer>());
    Front front(texts, importPrompter);
    cdimport::ImportController import(
        settings, {texts, importPrompter, importMessages, front, spacing, [&](int, base::Prompter&) {
                       auto port = std::make_unique<testsupport::ScsiTargetPort>();
                       port->addDrive("/dev/sr0", reader);
                       return std::make_unique<device::PassThroughTransport>(device::TransportSettings{},
                                                                             std::move(port));
                   }});
    import.open();
    // open starts a drive job, and the view is read only after that job is done.
    cdimport::waitForDriveJob(import, importMessages);
    ASSERT_EQ(import.view().rows.size(), 3u);
    // The artist and album in the caption are the ones given to the burn context.
    EXPECT_EQ(import.view().caption, "Import Audio CD Tracks - (Sonatrix Band / Round Trip)");
    EXPECT_EQ(import.view().rows[0].title, "Opening");
    EXPECT_EQ(import.view().rows[1].title, "Mono Song");
    EXPECT_EQ(import.view().rows[2].title, "Short");
    for (int row = 0; row < 3; ++row)
        import.setChecked(row, true);
    import.extract(front);
    cdimport::waitForDriveJob(import, importMessages);
    ASSERT_EQ(front.state, cdimport::ExtractionController::State::Finished) << importPrompter.asked().size();

    // Each extracted file is reported as one message whose payload is an AddRequest, and the
    // checks expect them in row order.
    const auto files = front.mainWindow.messagesWithId(layout::kMsgQueueExtractedFile);
    ASSERT_EQ(files.size(), 3u);
    for (std::size_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const auto request = std::any_cast<layout::AddRequest>(files[row].payload);
        EXPECT_EQ(request.artist, "Sonatrix Band");
        EXPECT_EQ(request.album, "Round Trip");
        EXPECT_EQ(fs::path(request.path).filename(), import.view().rows[row].title + ".wav");

        // What the burn wrote for the source, cut or filled to the track's frames.
        const layout::TrackItem& item = tracks.item(row);
        CollectingSink sink;
        base::NullNotifier quiet;
        audio::ProducerOptions options;
        // The gain is worked out the way the burn worked it out, from the session's normalize
        // settings, the item's peak and its leaveUnscaled flag.
        options.gain = audio::trackGain(session.settings().normalize, item.peak, item.leaveUnscaled);
        ASSERT_TRUE(audio::produceWaveTrack(item.path, sink, {quiet, texts}, options));
        // The length is truncated to whole 2352-byte sectors, and resize cuts the audio or pads it
        // with zeros to that length; for example, a byteLength of 529200 (3 s of 44.1 kHz stereo
        // 16-bit) gives exactly 225 sectors.
        sink.audio.resize(static_cast<std::size_t>(item.byteLength / 2352) * 2352, 0);

        const std::string text = testsupport::readFile(request.path);
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        // The extracted file must be a 44-byte header followed by exactly the expected audio
        // bytes.
        ASSERT_EQ(bytes.size(), 44 + sink.audio.size());
        EXPECT_TRUE(std::equal(sink.audio.begin(), sink.audio.end(), bytes.begin() + 44));
    }
}

} // namespace
