// Burns through the whole engine to the virtual recorder: the CD layout of
// real WAVE and MP3 files, the burn session, the decode and write threads,
// the recorder drivers, and the disc image the drive records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "audio/audio_messages.h"
#include "audio/producers.h"
#include "base/prompter.h"
#include "base/recording_notifier.h"
#include "base/text_lookup.h"
#include "burn/burn_messages.h"
#include "burn/burn_now.h"
#include "burn/burn_session.h"
#include "burn/ejector.h"
#include "base/message_queue.h"
#include "device/driver_choice.h"
#include "disc/toc.h"
#include "driver/driver_factory.h"
#include "driver/mmc_driver.h"
#include "byte_collecting_sink.h"
#include "driver_write_harness.h"
#include "layout/file_inspection.h"
#include "layout/track_list_model.h"
#include "support/audio_tools.h"
#include "support/mp3_fixture.h"
#include "support/session_runner.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"

namespace {

using base::Answer;
using burn::BurnState;
using drivere2e::cueValues;
using drivere2e::readImage;

using CollectingSink = drivere2e::ByteCollectingSink;

// True when the shell finds lame on the PATH, since command -v exits with 0 only then.
bool haveLame()
{
    return std::system("command -v lame >/dev/null 2>&1") == 0;
}

// The same check for the mpg123 decoder that the MP3 test compares against.
bool haveMpg123()
{
    return std::system("command -v mpg123 >/dev/null 2>&1") == 0;
}

// The 16-bit values of a track of the image, given the byte lengths of the
// tracks before it and its own.
std::vector<std::int16_t> imageTrack(const drivere2e::RecordedImage& image, std::size_t offset, std::size_t bytes)
{
    // Reads little-endian 16-bit values from the byte offset. If the image ends early, the
    // remaining values stay 0 instead of being read past the end.
    std::vector<std::int16_t> values(bytes / 2);
    for (std::size_t i = 0; i < values.size() && offset + 2 * i + 1 < image.bin.size(); ++i)
        values[i] = static_cast<std::int16_t>(image.bin[offset + 2 * i] | image.bin[offset + 2 * i + 1] << 8);
    return values;
}

std::string msfText(std::int64_t frames)
{
    // Formats a frame count as a cue INDEX 01 value at 75 frames a second: 4,650 frames gives "01
    // 01:02:00".
    char text[16];
    std::snprintf(text, sizeof text, "01 %02d:%02d:%02d", static_cast<int>(frames / 4500),
                  static_cast<int>(frames / 75 % 60), static_cast<int>(frames % 75));
    return text;
}

class BurnE2E : public ::testing::Test {
protected:
    void makeRecorder(device::DriverKind kind, vdrive::VirtualDriveConfig config)
    {
        // The eject after a failed burn uses the recorder and driver replaced here.
        ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(20)));
        // Images go to dir/images unless the config names a folder. The failure test points it at
        // a file so that the drive refuses.
        const auto folder = config.imageFolder.empty() ? dir / "images" : config.imageFolder;
        recorder = std::make_unique<drivere2e::VirtualRecorder>(folder, config);
        device::DriverChoice choice;
        choice.kind = kind;
        // Only the MMC choice is marked CD-TEXT capable, so raw burns record no CD-TEXT file.
        choice.cdTextCapable = kind == device::DriverKind::Mmc;
        drv = driver::makeDriver(choice, texts);
        ASSERT_TRUE(drv);
        drv->setTransport(&recorder->transport());
        drv->setPacer(std::make_shared<testsupport::VirtualPacer>());
        drv->setLogWindow(&log);
    }

    bool logHas(const std::string& text) const
    {
        // True when any log message contains the text anywhere, not only as a whole line.
        const auto lines = log.messages();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const base::Message& m) { return m.text.find(text) != std::string::npos; });
    }

    static vdrive::VirtualDriveConfig blank() { return drivere2e::VirtualRecorder::blankCdR({}); }

    // Adds a file to the layout as the add thread would.
    layout::TrackItem& add(const std::filesystem::path& path)
    {
        // If the inspector does not add the file, the test fails, but the returned item is still
        // inserted.
        layout::TrackItem item = inspect(path);
        item.initiallyChecked = true;
        tracks.insertRow(item);
        // The new row is the last one. Tests change its byteLength through the returned reference.
        return tracks.item(tracks.rowCount() - 1);
    }

    layout::TrackItem inspect(const std::filesystem::path& path)
    {
        layout::AddRequest request;
        request.path = path.string();
        layout::InspectionResult r = layout::inspectFile(request, texts);
        EXPECT_EQ(r.outcome, layout::InspectionResult::Outcome::Added) << r.error;
        return r.item;
    }

    std::filesystem::path wave(const std::string& name, testsupport::WaveSpec spec)
    {
        const auto path = dir / name;
        testsupport::writeWaveFile(path, spec);
        return path;
    }

    std::filesystem::path mp3(const std::string& name, testsupport::WaveSpec spec)
    {
        const auto source = wave(name + ".source.wav", spec);
        const auto path = dir / name;
        const std::string command = "lame --quiet " + source.string() + " " + path.string();
        // A nonzero exit from lame fails the test, but the path is still returned.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }

    std::unique_ptr<burn::BurnSession> open(std::vector<Answer> answers = {}, Answer fallback = Answer::Yes)
    {
        // burnNow gets its own prompter, which answers No to its first question and the fallback
        // after that. The session gets a second prompter with the test's answers, kept in prompter
        // so tests can read what was asked. makeRecorder must come first, because the context uses
        // drv and recorder.
        auto first = std::make_unique<base::ScriptedPrompter>(std::vector<Answer>{Answer::No}, fallback);
        burn::BurnNowContext context{tracks, drv.get(), &recorder->transport(), "Album Title", "Album Artist",
                                     settings, texts, *first, {}};
        auto prepared = burn::burnNow(context);
        // nullptr when burnNow does not prepare a burn.
        if (!prepared)
            return nullptr;
        prompter = std::make_unique<base::ScriptedPrompter>(std::move(answers), fallback);
        return std::make_unique<burn::BurnSession>(
            std::move(*prepared), burn::BurnSession::Services{texts, *prompter, messages, &log, ejector});
    }

    void runToEnd(burn::BurnSession& session)
    {
        // Fails the test unless dispatching the session's messages brings it to its end within 120
        // seconds. runUntil allows 60 seconds for its condition.
        ASSERT_TRUE(testsupport::runSessionToEnd(session, messages, std::chrono::seconds(120)));
    }

    void runUntil(burn::BurnSession& session, const std::function<bool()>& done)
    {
        ASSERT_TRUE(testsupport::runSessionUntil(session, messages, done, std::chrono::seconds(60)));
    }

    // What the producer makes of the item's source, with the gain the burn
    // gave it, cut or filled to the track's frames.
    std::vector<std::uint8_t> expectedAudio(const layout::TrackItem& item, const burn::BurnSettings& used)
    {
        CollectingSink sink;
        base::NullNotifier quiet;
        audio::ProducerOptions options;
        // The gain comes from the settings the burn used and the item's peak, so a normalised burn
        // is compared against scaled audio.
        options.gain = audio::trackGain(used.normalize, item.peak, item.leaveUnscaled);
        const bool ok = audio::produceTrack(item.fileType, item.path, sink, {quiet, texts}, options);
        EXPECT_TRUE(ok);
        // Cut, or padded with zeros, to the whole frames of byteLength. The tiny track's 20 ×
        // 2,352 = 47,040 bytes keep only the start of its one second of audio.
        sink.audio.resize(static_cast<std::size_t>(item.byteLength / 2352) * 2352, 0);
        return sink.audio;
    }

    // The image holds every checked track at its place, exactly its frames,
    // with the producer's audio.
    void expectImage(const std::filesystem::path& cueFile, const burn::BurnSettings& used)
    {
        const drivere2e::RecordedImage image = readImage(cueFile);
        std::vector<std::string> starts;
        std::int64_t position = 0;
        std::vector<std::uint8_t> expected;
        // Tracks lie back to back. Each INDEX 01 starts where the whole frames of the tracks
        // before it end, beginning at 00:00:00.
        for (std::size_t row = 0; row < tracks.rowCount(); ++row) {
            starts.push_back(msfText(position));
            const auto audio = expectedAudio(tracks.item(row), used);
            expected.insert(expected.end(), audio.begin(), audio.end());
            position += tracks.item(row).byteLength / 2352;
        }
        std::vector<std::string> index01;
        for (const std::string& v : cueValues(image.cue, "INDEX"))
            if (v.rfind("01 ", 0) == 0)
                index01.push_back(v);
        EXPECT_EQ(index01, starts);
        // Checked only for an MMC driver that holds a table of contents, whose entries must start
        // at the same LBAs.
        if (auto* mmc = dynamic_cast<driver::MmcDriver*>(drv.get()); mmc && mmc->toc()) {
            ASSERT_EQ(mmc->toc()->trackCount(), static_cast<int>(tracks.rowCount()));
            std::int64_t at = 0;
            for (std::size_t row = 0; row < tracks.rowCount(); ++row) {
                EXPECT_EQ(mmc->toc()->entries()[row].start.lba(), at);
                at += tracks.item(row).byteLength / 2352;
            }
        }
        // Sizes must match before the per-track comparison, which names the first track whose
        // bytes differ.
        ASSERT_EQ(image.bin.size(), expected.size());
        for (std::size_t row = 0, offset = 0; row < tracks.rowCount(); ++row) {
            const std::size_t bytes = tracks.item(row).byteLength / 2352 * 2352;
            EXPECT_TRUE(std::equal(expected.begin() + static_cast<long>(offset),
                                   expected.begin() + static_cast<long>(offset + bytes),
                                   image.bin.begin() + static_cast<long>(offset)))
                << "track " << row + 1;
            offset += bytes;
        }
    }

    void expectCleanEnd(burn::BurnSession& session)
    {
        // Joins the worker threads first, so the checks see their final state and a queue with no
        // message left.
        session.waitForWorkers();
        EXPECT_FALSE(session.workersRunning());
        EXPECT_EQ(session.job().queue.count(), 0u);
    }

    // The layout of every source kind the engine converts.
    void addMixedLayout()
    {
        add(wave("stereo44.wav", {44100, 2, 16, 44100 * 3}));          // a whole number of seconds
        // Mono at 22,050 Hz, three and a half seconds long.
        add(wave("mono22.wav", {22050, 1, 16, 22050 * 7 / 2}));
        // Stereo at 48,000 Hz, 3.3 seconds long.
        add(wave("stereo48.wav", {48000, 2, 16, 48000 * 33 / 10}));
        add(mp3("stereo44.mp3", {44100, 2, 16, 44100 * 3}));
        add(mp3("mono22.mp3", {22050, 1, 16, 22050 * 3}));
        layout::TrackItem& tiny = add(wave("tiny.wav", {44100, 2, 16, 44100}));
        tiny.byteLength = 20 * 2352;                                    // a track of 20 frames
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
    // Declared last, so it is destroyed before the driver and recorder that its eject uses.
    burn::Ejector ejector;
};

TEST_F(BurnE2E, SessionAtOnceWithCdTextWritesTheExactAudio)
{
    if (!haveLame())
        GTEST_SKIP() << "lame is needed to make MP3 sources";
    makeRecorder(device::DriverKind::Mmc, blank());
    addMixedLayout();
    // Without normalisation the expected audio is produced at the gain trackGain gives for these
    // settings.
    settings.normalize.normalize = false;
    settings.writeCdText = true;
    auto session = open();
    ASSERT_TRUE(session);
    // CD-TEXT must be on in the burn parameters before the burn starts. The image then carries a
    // CD-TEXT file, and its first TITLE is the album title.
    EXPECT_TRUE(session->view().parameters.cdTextEnabled);
    session->pressAction();
    runToEnd(*session);
    ASSERT_EQ(session->state(), BurnState::Succeeded) << session->view().errorText;
    EXPECT_EQ(session->view().statusText, texts.text(burn::kTextBurnedSuccessfully));
    EXPECT_EQ(session->view().summaryText.substr(0, 15), "Total Tracks : ");
    // lastImage is the cue file the virtual drive wrote. Empty means no image was recorded.
    const auto cue = recorder->drive().status().lastImage;
    ASSERT_FALSE(cue.empty());
    expectImage(cue, session->settings());
    const auto image = readImage(cue);
    EXPECT_FALSE(image.cdt.empty());
    EXPECT_EQ(cueValues(image.cue, "TITLE").front(), "\"Album Title\"");
    expectCleanEnd(*session);
}

TEST_F(BurnE2E, RawWithNormalisationWritesTheScaledAudioAndASecondBurnDoesNotScan)
{
    if (!haveLame())
        GTEST_SKIP() << "lame is needed to make MP3 sources";
    auto config = blank();
    config.imageRecorder = true;
    makeRecorder(device::DriverKind::Raw, config);
    addMixedLayout();
    settings.normalize.normalize = true;
    settings.normalize.minRatio = 99; // every pattern track is outside the band
    std::vector<std::uint8_t> firstBin;
    // Two burns of one layout. The first scans the peaks, the second reuses the known peaks and
    // must give the same bytes.
    for (int burnNumber = 0; burnNumber < 2; ++burnNumber) {
        SCOPED_TRACE(burnNumber);
        auto session = open();
        ASSERT_TRUE(session);
        EXPECT_EQ(session->view().stageLabels[1], texts.text(burn::kTextStageTableOfContents));
        session->pressAction();
        runToEnd(*session);
        ASSERT_EQ(session->state(), BurnState::Succeeded) << session->view().errorText;
        // Normalisation work is done only on the first burn, once every peak is known.
        EXPECT_EQ(session->job().normalizeWorkDone > 0, burnNumber == 0);
        const auto cue = recorder->drive().status().lastImage;
        expectImage(cue, session->settings());
        const auto image = readImage(cue);
        EXPECT_TRUE(image.cdt.empty());
        // The raw driver's image carries subchannel data but no CD-TEXT.
        EXPECT_FALSE(image.sub.empty());
        if (burnNumber == 0)
            firstBin = image.bin;
        else
            EXPECT_TRUE(image.bin == firstBin);
        for (std::size_t row = 0; row < tracks.rowCount(); ++row)
            EXPECT_TRUE(tracks.item(row).peakKnown);
    }
}

TEST_F(BurnE2E, SimulationRecordsNoImage)
{
    makeRecorder(device::DriverKind::Mmc, blank());
    add(wave("a.wav", {44100, 2, 16, 44100 * 2}));
    // A simulation succeeds with the simulation text and leaves no image and no .bin file in the
    // image folder.
    settings.simulate = true;
    auto session = open();
    session->pressAction();
    runToEnd(*session);
    ASSERT_EQ(session->state(), BurnState::Succeeded) << session->view().errorText;
    EXPECT_EQ(session->view().statusText, texts.text(burn::kTextSimulationPassed));
    EXPECT_TRUE(recorder->drive().status().lastImage.empty());
    for (const auto& entry : std::filesystem::directory_iterator(dir / "images"))
        EXPECT_NE(entry.path().extension(), ".bin");
}

// Sources that are not quite what they seem, burned through the recorder;
// each track of the image is checked against values made here: a WAVE whose
// data follows an odd-sized chunk and its pad byte, bit for bit; an MP3 with
// false syncs, frames of another format and a stray header inside, as
// Debian's mpg123 decodes the clean file; a 22,050 Hz WAVE, converted by a
// factor of two across the one-second pieces. A random file with sync bytes
// named as an MP3 is refused when it is added.
TEST_F(BurnE2E, OddChunksGarbageInsideAnMp3AndResampledJoinsReachTheDiscWhole)
{
    if (!haveLame() || !haveMpg123())
        GTEST_SKIP() << "lame and mpg123 are needed to make and check MP3 sources";
    makeRecorder(device::DriverKind::Mmc, blank());

    const testsupport::WaveSpec cd{44100, 2, 16, 44100 * 2 + 1234};
    const auto odd = dir / "odd.wav";
    // fmt, then a "junk" chunk declaring 3 bytes followed by its pad byte, then data. The reader
    // must skip 3 + 1 bytes to reach the data chunk.
    testsupport::writeFile(odd, testsupport::riffFile(testsupport::chunk("fmt ", testsupport::formatBody(cd))
                                                      + std::string("junk\3\0\0\0abc\0", 12)
                                                      + testsupport::chunk("data", testsupport::patternBytes(cd, 0, cd.frames))));

    const auto clean = mp3("clean.mp3", {44100, 2, 16, 44100 * 3});
    // The reference is mpg123's decoding of the clean file, made before anything is inserted.
    const auto reference = testsupport::mpg123Decode(clean, dir.path());
    ASSERT_TRUE(reference);
    const std::string bytes = testsupport::readFile(clean);
    const auto starts = testsupport::mpeg1Layer3FrameStarts(bytes);
    // At least 61 frame starts, so frame 30 lies well inside the stream.
    ASSERT_GT(starts.size(), 60u);
    const std::string foreignFrame = std::string("\xFF\xF3\x80\xC4", 4) + std::string(204, '\0'); // MPEG-2, 22,050 Hz
    std::string junk;
    for (int i = 0; i < 300; ++i)
        junk += std::string("\xFF\xFF\xFF\xF0", 4) + "junk";
    // 300 four-byte runs of sync-like bytes each followed by text, three frames of another format,
    // one more header and 600 filler bytes. All of it goes in before frame 30.
    junk += foreignFrame + foreignFrame + foreignFrame + std::string("\xFF\xFB\x90\x64", 4) + std::string(600, 'x');
    const auto dirty = dir / "dirty.mp3";
    testsupport::writeFile(dirty, bytes.substr(0, starts[30]) + junk + bytes.substr(starts[30]));

    const testsupport::WaveSpec half{22050, 2, 16, 22050 * 2 + 777};
    const auto halfRate = wave("half.wav", half);

    // A random file with sync bytes. Inspection must refuse it with the decode error that names
    // the file.
    testsupport::writeFile(dir / "noise.mp3", testsupport::randomBytesWithSyncs(150000, 3));
    layout::AddRequest noise;
    noise.path = (dir / "noise.mp3").string();
    const layout::InspectionResult refused = layout::inspectFile(noise, texts);
    EXPECT_EQ(refused.outcome, layout::InspectionResult::Outcome::Failed);
    EXPECT_EQ(refused.error, "File read error while decoding. (File: " + noise.path + ")\n");

    add(odd);
    add(dirty);
    add(halfRate);
    settings.normalize.normalize = false;
    auto session = open();
    ASSERT_TRUE(session);
    session->pressAction();
    runToEnd(*session);
    ASSERT_EQ(session->state(), BurnState::Succeeded) << session->view().errorText;
    const auto image = readImage(recorder->drive().status().lastImage);

    std::vector<std::vector<std::int16_t>> expected(3);
    // Track 1 is the pattern itself, frame by frame, for both channels.
    for (std::uint32_t f = 0; f < cd.frames; ++f)
        for (std::uint16_t c = 0; c < 2; ++c)
            expected[0].push_back(testsupport::patternSample(f, c));
    // Track 2 must equal the clean decoding, so all the inserted bytes are skipped without
    // changing the audio.
    expected[1] = *reference;
    // Each 22,050 Hz frame becomes two: the sample, then the rounded mean of it and the next
    // frame's sample. The last frame is averaged with itself.
    for (std::uint32_t k = 0; k < half.frames; ++k) {
        for (std::uint16_t c = 0; c < 2; ++c) {
            const int sample = testsupport::patternSample(k, c);
            const int next = k + 1 < half.frames ? testsupport::patternSample(k + 1, c) : sample;
            expected[2].push_back(static_cast<std::int16_t>(sample));
            expected[2].push_back(static_cast<std::int16_t>(std::floor((sample + next) / 2.0 + 0.5)));
        }
    }
    // expected[2] holds pairs per channel; interleave them as frames.
    std::vector<std::int16_t> frames(expected[2].size());
    // expected[2] holds frame k's pair for channel c at (k × 2 + c) × 2, and output frame 2k + j
    // takes element j of each channel's pair. For k = 0, frames[0] and frames[1] get the two
    // samples, and frames[2] and frames[3] get the two means.
    for (std::size_t k = 0; k < half.frames; ++k)
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t j = 0; j < 2; ++j)
                frames[(2 * k + j) * 2 + c] = expected[2][(k * 2 + c) * 2 + j];
    expected[2] = frames;

    std::size_t offset = 0;
    for (std::size_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row + 1);
        const std::size_t trackBytes = tracks.item(row).byteLength / 2352 * 2352;
        // Each track must start with its expected values, and the rest of its whole frames must be
        // zero.
        const auto got = imageTrack(image, offset, trackBytes);
        ASSERT_LE(expected[row].size(), got.size());
        EXPECT_TRUE(std::equal(expected[row].begin(), expected[row].end(), got.begin()))
            << "first difference at value "
            << std::mismatch(expected[row].begin(), expected[row].end(), got.begin()).first - expected[row].begin();
        EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(expected[row].size()), got.end(),
                                [](std::int16_t v) { return v == 0; }));
        offset += trackBytes;
    }
    // The three tracks together account for the whole image.
    EXPECT_EQ(offset, image.bin.size());
}

// An MP3 that is no stream any more when the burn comes (replaced after it
// was added) fails the burn on the error page, naming the file, whether the
// peak scan or the producer meets it first; it is never burned as silence.
TEST_F(BurnE2E, AnMp3ThatGivesNoAudioAtBurnTimeFailsTheBurnNamingIt)
{
    if (!haveLame())
        GTEST_SKIP() << "lame is needed to make MP3 sources";
    // One pass without normalisation, where the producer reads the bad file first, and one with
    // it, where the peak scan does.
    for (bool normalize : {false, true}) {
        SCOPED_TRACE(normalize);
        // Clears the previous pass's rows, and through makeRecorder gives each pass a fresh blank
        // drive.
        tracks.deleteAll();
        makeRecorder(device::DriverKind::Mmc, blank());
        const auto path = mp3("song.mp3", {44100, 2, 16, 44100 * 2});
        add(path);
        // The file is replaced after inspection, so the layout still lists it as an MP3.
        testsupport::writeFile(path, testsupport::randomBytesWithSyncs(150000, 4));
        settings.normalize.normalize = normalize;
        auto session = open();
        ASSERT_TRUE(session);
        session->pressAction();
        runToEnd(*session);
        EXPECT_EQ(session->state(), BurnState::Failed);
        EXPECT_EQ(session->view().page, burn::BurnPage::Error);
        EXPECT_EQ(session->view().errorText, "File read error while decoding. (File: " + path.string() + ")\n");
        EXPECT_TRUE(recorder->drive().status().lastImage.empty());
        expectCleanEnd(*session);
    }
}

TEST_F(BurnE2E, FailuresWhileWritingEndOnTheErrorPageAndEject)
{
    struct Case {
        const char* name;
        device::DriverKind kind;
        std::function<void(vdrive::VirtualDriveConfig&)> configure;
        int message;
        const char* senseLine;  // logged by the driver, or null
    };
    // The drive refuses the cue sheet when it cannot create its image files.
    const auto blocked = dir / "not-a-folder";
    // A plain file where the image folder should be.
    testsupport::writeFile(blocked, "x");
    const auto syncFault = [](auto& c) { c.faults.syncCache = vdrive::SenseFault{vdrive::Sense{0x3, 0x0C, 0x00}}; };
    const auto writtenFault = [](auto& c) { c.faults.afterWrites = vdrive::SenseFault{vdrive::Sense{0x3, 0x0C, 0x00}}; };
    const auto noMedium = [](auto& c) { c.faults.afterWrites = vdrive::SenseFault{vdrive::Sense{0x2, 0x3A, 0x00}}; };
    const char* storeFailed = "sense key = 03,sense code = 0c,qual_code = 00";
    // Each case gives the driver kind, the fault, the text id the error page must show, and the
    // sense line the driver should log, if any.
    const Case cases[] = {
        {"write error", device::DriverKind::Mmc, [](auto& c) { c.faults.writeError = vdrive::BlockFault{100}; },
         driver::kTextWriteDataError, nullptr},
        {"cue sheet refused", device::DriverKind::Mmc, [&](auto& c) { c.imageFolder = blocked; }, 112, nullptr},
        {"SAO: SYNCHRONIZE CACHE fails", device::DriverKind::Mmc, syncFault, driver::kTextFinishFailed,
         storeFailed},
        {"raw: SYNCHRONIZE CACHE fails", device::DriverKind::Raw, syncFault, driver::kTextFinishFailed,
         storeFailed},
        {"SAO: an error after the last write", device::DriverKind::Mmc, writtenFault,
         driver::kTextFinishFailed, storeFailed},
        {"raw: an error after the last write", device::DriverKind::Raw, writtenFault,
         driver::kTextFinishFailed, storeFailed},
        {"raw: NOT READY other than in progress", device::DriverKind::Raw, noMedium,
         driver::kTextFinishFailed, "sense key = 02,sense code = 3a,qual_code = 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tracks.deleteAll();
        auto config = blank();
        c.configure(config);
        makeRecorder(c.kind, config);
        const auto path = wave("a.wav", {44100, 2, 16, 44100 * 3});
        add(path);
        settings.normalize.normalize = false;
        auto session = open();
        // Counted before the burn, so only this case's log lines are checked.
        const std::size_t linesBefore = log.messagesWithId(base::kMsgLogLine).size();
        session->pressAction();
        runToEnd(*session);
        EXPECT_EQ(session->state(), BurnState::Failed);
        EXPECT_EQ(session->view().page, burn::BurnPage::Error);
        const std::string expected = texts.text(c.message);
        EXPECT_EQ(session->view().errorText, expected);
        if (c.senseLine) {
            EXPECT_TRUE(logHas(c.senseLine));
        }
        // The failure reaches the log once.
        const auto logged = log.messagesWithId(base::kMsgLogLine);
        // Exactly one log line equals the error text, however many parts of the engine see the
        // failure.
        EXPECT_EQ(std::count_if(logged.begin() + static_cast<long>(linesBefore), logged.end(),
                                [&](const base::Message& m) { return m.text == expected; }),
                  1);
        // After each failure the tray is open once the ejector finishes, and no image is kept.
        ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(20)));
        EXPECT_TRUE(recorder->drive().status().trayOpen);
        EXPECT_TRUE(recorder->drive().status().lastImage.empty());
        expectCleanEnd(*session);
    }
}

// A source that vanished after it was added is named before the recorder is
// touched: no cue sheet, no lead-in, the blank stays blank.
TEST_F(BurnE2E, AVanishedSourceIsNamedBeforeTheRecorderIsTouched)
{
    makeRecorder(device::DriverKind::Raw, blank());
    add(wave("a.wav", {44100, 2, 16, 44100 * 3}));
    const auto gone = wave("b.wav", {44100, 2, 16, 44100 * 3});
    add(gone);
    settings.normalize.normalize = false;
    auto session = open();
    // Removed after burnNow accepted the layout and before the burn starts.
    std::filesystem::remove(gone);
    session->pressAction();
    // pressAction asks a single question naming the missing file and stays Idle. The medium is
    // still blank and the drive holds no report.
    ASSERT_EQ(prompter->asked().size(), 1u);
    EXPECT_EQ(prompter->asked()[0].text, texts.format(audio::kTextCantOpenFileLine, gone.c_str()));
    EXPECT_EQ(session->state(), BurnState::Idle);
    EXPECT_EQ(recorder->drive().status().medium, vdrive::MediumKind::BlankCdR);
    EXPECT_TRUE(recorder->drive().status().lastReport.empty());
    expectCleanEnd(*session);
}

TEST_F(BurnE2E, CancelWhileNormalisingKeepsTheTrayAndWhileWritingEjects)
{
    auto config = blank();
    config.speed = 8; // eight seconds of audio per second
    makeRecorder(device::DriverKind::Mmc, config);
    // A minute of audio at eight times speed keeps the write going long enough to cancel it.
    add(wave("long.wav", {44100, 2, 16, 44100 * 60}));
    {
        SCOPED_TRACE("state 1");
        settings.normalize.normalize = true;
        auto session = open();
        session->pressAction();
        // With normalisation on, pressAction leaves the session in Normalizing before any message
        // is dispatched.
        EXPECT_EQ(session->state(), BurnState::Normalizing);
        session->pressCancel();
        EXPECT_EQ(session->state(), BurnState::Cancelled);
        expectCleanEnd(*session);
        // A cancel during normalisation leaves the ejector finished and the tray closed.
        EXPECT_TRUE(ejector.finished());
        EXPECT_FALSE(recorder->drive().status().trayOpen);
    }
    {
        SCOPED_TRACE("state 2");
        settings.normalize.normalize = false;
        auto session = open();
        session->pressAction();
        // Dispatches until the stage at index 2 is active, then cancels.
        runUntil(*session, [&] { return session->view().stages[2] == burn::StageMark::Active; });
        session->pressCancel();
        EXPECT_EQ(session->state(), BurnState::Cancelled);
        EXPECT_EQ(session->view().page, burn::BurnPage::Cancelled);
        ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(20)));
        EXPECT_TRUE(recorder->drive().status().trayOpen);
        expectCleanEnd(*session);
        // Messages still queued after the cancel are dispatched for 50 ms and must not move the
        // state out of Cancelled.
        messages.dispatch([&](const base::Message& m) { session->handle(m); }, std::chrono::milliseconds(50));
        EXPECT_EQ(session->state(), BurnState::Cancelled);
    }
}

TEST_F(BurnE2E, TheMediumMustBeBlankAndLargeEnough)
{
    {
        SCOPED_TRACE("not blank: ejected, then cancelled");
        auto config = blank();
        // The medium is not blank. The prompt asks for a blank disc, Cancel answers it, the tray
        // is open and the session stays Idle.
        config.faults.notBlank = true;
        makeRecorder(device::DriverKind::Mmc, config);
        add(wave("a.wav", {44100, 2, 16, 44100}));
        auto session = open({Answer::Cancel});
        session->pressAction();
        EXPECT_EQ(prompter->asked().at(0).text, texts.text(burn::kTextInsertBlank));
        EXPECT_EQ(session->state(), BurnState::Idle);
        EXPECT_TRUE(recorder->drive().status().trayOpen);
    }
    struct Case {
        int minutes;
        std::uint32_t frames;
        int question;
    };
    const Case cases[] = {
        {74, 333001, burn::kTextDiscTooSmall},  // a 74-minute disc holds 332,850 frames
        {80, 337500, burn::kTextOverBurn},      // 75 minutes: over the nominal 74 of this disc
    };
    // Each case reuses the track added above and sets its length through byteLength. Answering No
    // to the one question leaves the session Idle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        auto config = blank();
        config.medium.capacityMinutes = c.minutes;
        makeRecorder(device::DriverKind::Mmc, config);
        // 333,001 frames, or 337,500 = 75 × 4,500 frames, which is 75 minutes.
        tracks.item(0).byteLength = c.frames * 2352;
        auto session = open({Answer::No});
        session->pressAction();
        ASSERT_EQ(prompter->asked().size(), 1u);
        EXPECT_EQ(prompter->asked()[0].text, texts.text(c.question));
        EXPECT_EQ(session->state(), BurnState::Idle);
    }
}

// Burns of FLAC, Ogg Vorbis, Opus and AIFF sources, made by the formats'
// own tools and checked against their own decoders.
class SoundFileBurnE2E : public BurnE2E {
protected:
    void SetUp() override
    {
        // Skips every test of this fixture unless the external encoders and sox are installed.
        if (!testsupport::haveSoundFileTools())
            GTEST_SKIP() << "flac, vorbis-tools, opus-tools and sox make the sources";
    }

    // Encodes music-like samples of the spec into name's format.
    std::filesystem::path encoded(const std::string& name, const testsupport::WaveSpec& spec,
                                  const testsupport::SourceTags& tags = {})
    {
        const auto source = dir / (name + ".source.wav");
        testsupport::writeWaveSamples(source, spec, testsupport::musicSamples(spec));
        const auto path = dir / name;
        // A failed encode fails the test, but the path is still returned.
        EXPECT_TRUE(testsupport::encodeWave(source, path, tags)) << name;
        return path;
    }

    // Burns the layout (no normalisation) and returns the recorded image.
    drivere2e::RecordedImage burnLayout(bool cdText)
    {
        makeRecorder(device::DriverKind::Mmc, blank());
        settings.normalize.normalize = false;
        settings.writeCdText = cdText;
        auto session = open();
        EXPECT_TRUE(session);
        // Returns an empty image when burnNow prepares nothing, so the callers' later checks fail
        // instead of reading a null session.
        if (!session)
            return {};
        session->pressAction();
        runToEnd(*session);
        EXPECT_EQ(session->state(), BurnState::Succeeded) << session->view().errorText;
        const auto cue = recorder->drive().status().lastImage;
        EXPECT_FALSE(cue.empty());
        return cue.empty() ? drivere2e::RecordedImage{} : readImage(cue);
    }

    // The 16-bit samples of a row's track on the disc image.
    std::vector<std::int16_t> trackSamples(const drivere2e::RecordedImage& image, std::size_t row)
    {
        // A track's offset is the sum of the earlier rows' whole frames, since tracks lie back to
        // back.
        std::size_t offset = 0;
        for (std::size_t r = 0; r < row; ++r)
            offset += tracks.item(r).byteLength / 2352 * 2352;
        const std::size_t bytes = tracks.item(row).byteLength / 2352 * 2352;
        std::vector<std::int16_t> samples;
        // Stops at the track end or the image end, whichever comes first.
        for (std::size_t i = offset; i + 1 < offset + bytes && i + 1 < image.bin.size(); i += 2)
            samples.push_back(static_cast<std::int16_t>(image.bin[i] | image.bin[i + 1] << 8));
        return samples;
    }
};

// The whole-second rule: (trunc(frames × 4 × 44,100 / rate) div 176,400 + 1) × 176,400.
std::uint32_t wholeSeconds(std::uint64_t frames, std::uint32_t rate)
{
    // Example: 44,100 × 3 + 4,321 frames at 44,100 Hz give 546,484 bytes, which is 3 whole
    // seconds, so the result is 4 × 176,400. An exact 3 seconds (529,200 bytes) also gets a fourth
    // second.
    const auto bytes = static_cast<std::uint64_t>(static_cast<double>(frames * 4) * 44100.0 / rate);
    return static_cast<std::uint32_t>((bytes / 176400 + 1) * 176400);
}

// Best normalised correlation of the left channels of a and b, b shifted by
// up to maxLag frames either way, over the frames both hold.
double bestCorrelation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, int maxLag)
{
    double best = -1;
    // lag shifts b against a in frames. Pairs outside b are skipped, so the sums cover only the
    // overlap.
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; 2 * i < a.size(); ++i) {
            const long j = static_cast<long>(i) + lag;
            if (j < 0 || 2 * static_cast<std::size_t>(j) >= b.size())
                continue;
            // Even indexes only, which is the left channel of interleaved stereo.
            const double x = a[2 * i];
            const double y = b[2 * static_cast<std::size_t>(j)];
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        // A lag where either side is silent is skipped, and best stays -1 if every lag is skipped.
        if (aa > 0 && bb > 0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

TEST_F(SoundFileBurnE2E, LosslessSourcesBurnBitIdenticalWithTheirTagsAsCdText)
{
    // Three seconds plus 4,321 frames, so the track rounds up to 4 whole seconds.
    const testsupport::WaveSpec cd{44100, 2, 16, 44100 * 3 + 4321};
    // UTF-8 tags for title, performer and album.
    const auto flac = encoded("tagged.flac", cd, {"Caf\xC3\xA9 Tune", "\xE6\x9D\xB1\xE4\xBA\xAC Band", "Album"});
    const auto aiff = encoded("Plain.aiff", {44100, 2, 16, 44100 * 2});
    add(flac);
    add(aiff);
    const auto image = burnLayout(true);
    ASSERT_FALSE(image.bin.empty());

    // The FLAC track is what flac -d makes of the file; the AIFF track is
    // the big-endian file's samples, turned round. Both then silence.
    ASSERT_TRUE(testsupport::run("flac -s -d -f -o " + testsupport::shellQuoted(dir / "decoded.wav") + " "
                                 + testsupport::shellQuoted(flac)));
    auto decoded = testsupport::soxSamples(dir / "decoded.wav");
    ASSERT_TRUE(decoded);
    const auto aiffSamples = testsupport::musicSamples({44100, 2, 16, 44100 * 2});
    std::vector<std::int16_t> plain(aiffSamples.begin(), aiffSamples.end());
    // Track 1 is checked against flac's decoding and track 2 against the source samples, each
    // followed by silence.
    for (auto [row, expected] : {std::pair{0u, *decoded}, std::pair{1u, plain}}) {
        SCOPED_TRACE(row);
        const auto samples = trackSamples(image, row);
        ASSERT_GE(samples.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), samples.begin()));
        EXPECT_TRUE(std::all_of(samples.begin() + static_cast<long>(expected.size()), samples.end(),
                                [](std::int16_t s) { return s == 0; }));
    }
    EXPECT_EQ(tracks.item(0).byteLength, 4u * 176400);

    // CD-TEXT in ISO 8859-1: "é" survives, characters without a form become "?".
    const auto titles = cueValues(image.cue, "TITLE");
    const auto performers = cueValues(image.cue, "PERFORMER");
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[1], "\"Caf\xC3\xA9 Tune\"");
    // titles[0] is the album. The AIFF title comes from the file name without its extension.
    EXPECT_EQ(titles[2], "\"Plain\"");
    ASSERT_GE(performers.size(), 2u);
    EXPECT_EQ(performers[1], "\"?? Band\"");
}

TEST_F(SoundFileBurnE2E, A24Bit96kHzFlacIsDitheredAroundTheRoundedValue)
{
    // 300,345 frames of 24-bit audio at 96 kHz.
    const testsupport::WaveSpec hires{96000, 2, 24, 96000 * 3 + 12345};
    const auto flac = encoded("hires.flac", hires);
    add(flac);
    // trunc(300,345 × 4 × 0.459375) = 551,883 bytes: three seconds and a bit.
    EXPECT_EQ(tracks.item(0).byteLength, 4u * 176400);
    EXPECT_EQ(tracks.item(0).byteLength, wholeSeconds(hires.frames, 96000));
    const auto image = burnLayout(false);
    ASSERT_EQ(image.bin.size(), 4u * 176400);

    // The same audio rounded to 16 bits without dither, through the WAVE
    // producer: the burned samples differ from it by at most one step, with
    // a mean of about 0.
    std::vector<std::int32_t> rounded;
    // The 24-bit source divided by 256 and rounded to 16 bits.
    for (const std::int32_t s : testsupport::musicSamples(hires))
        rounded.push_back(static_cast<std::int32_t>(std::lround(s / 256.0)));
    const auto reference = dir / "rounded.wav";
    testsupport::writeWaveSamples(reference, {96000, 2, 16, hires.frames}, rounded);
    audio::ProducerOptions options;
    CollectingSink sink;
    base::NullNotifier quiet;
    ASSERT_TRUE(audio::produceWaveTrack(reference, sink, {quiet, texts}, options));
    const auto samples = trackSamples(image, 0);
    // The reference is also converted from 96 kHz and must be exactly as long as the burned track.
    ASSERT_EQ(sink.audio.size(), samples.size() * 2);
    double sum = 0;
    std::size_t moved = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int expected = static_cast<std::int16_t>(sink.audio[2 * i] | sink.audio[2 * i + 1] << 8);
        const int difference = samples[i] - expected;
        ASSERT_LE(std::abs(difference), 1) << i;
        sum += difference;
        moved += difference != 0;
    }
    // Dither averages out to within 0.02 of a step, yet moves more than one sample in 20.
    EXPECT_NEAR(sum / static_cast<double>(samples.size()), 0.0, 0.02);
    EXPECT_GT(moved, samples.size() / 20);
}

TEST_F(SoundFileBurnE2E, VorbisAndOpusBurnAtTheirDecodersLengthAndSound)
{
    const testsupport::WaveSpec spec{44100, 2, 16, 44100 * 4 + 3000};
    const auto vorbis = encoded("song.ogg", spec);
    const auto opus = encoded("song.opus", spec);
    const auto vorbisWave = dir / "oggdec.wav";
    const auto opus48 = dir / "opusdec48.wav";
    const auto opus44 = dir / "opusdec44.wav";
    ASSERT_TRUE(testsupport::run("oggdec -Q -o " + testsupport::shellQuoted(vorbisWave) + " "
                                 + testsupport::shellQuoted(vorbis)));
    ASSERT_TRUE(testsupport::run("opusdec --quiet --rate 48000 " + testsupport::shellQuoted(opus) + " "
                                 + testsupport::shellQuoted(opus48) + " 2>/dev/null"));
    ASSERT_TRUE(testsupport::run("opusdec --quiet --rate 44100 " + testsupport::shellQuoted(opus) + " "
                                 + testsupport::shellQuoted(opus44) + " 2>/dev/null"));
    const auto vorbisDecoded = testsupport::soxSamples(vorbisWave);
    // The Opus length is checked against the frame count of the 48 kHz decoding, while the samples
    // are compared with the 44.1 kHz decoding.
    const auto opusFrames48 = testsupport::soxSamples(opus48).value_or(std::vector<std::int16_t>{}).size() / 2;
    const auto opusDecoded = testsupport::soxSamples(opus44);
    ASSERT_TRUE(vorbisDecoded && opusDecoded && opusFrames48 > 0);

    add(vorbis);
    add(opus);
    EXPECT_EQ(tracks.item(0).byteLength, wholeSeconds(vorbisDecoded->size() / 2, 44100));
    EXPECT_EQ(tracks.item(1).byteLength, wholeSeconds(opusFrames48, 48000));
    const auto image = burnLayout(false);
    ASSERT_FALSE(image.bin.empty());
    // Lag 0 for Vorbis, since the same decoding at the same rate is the reference.
    EXPECT_GT(bestCorrelation(trackSamples(image, 0), *vorbisDecoded, 0), 0.999);
    // Two different resamplers from 48 kHz: allow for their delays.
    EXPECT_GT(bestCorrelation(trackSamples(image, 1), *opusDecoded, 64), 0.99);
}

TEST_F(SoundFileBurnE2E, ACorruptFlacFrameFailsTheBurnWithTheFileName)
{
    const auto flac = encoded("corrupt.flac", {44100, 2, 16, 44100 * 5});
    add(flac);
    std::string bytes = testsupport::readFile(flac);
    // Flips 16 bytes in the middle of the file after it was added, so the damage shows only when
    // the burn decodes it.
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 16; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    testsupport::writeFile(flac, bytes);
    makeRecorder(device::DriverKind::Mmc, blank());
    settings.normalize.normalize = false;
    auto session = open();
    ASSERT_TRUE(session);
    session->pressAction();
    runToEnd(*session);
    EXPECT_EQ(session->state(), BurnState::Failed);
    EXPECT_EQ(session->view().errorText, texts.format(audio::kTextSoundFileDecodeError, flac.c_str()));
    ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(20)));
    EXPECT_TRUE(recorder->drive().status().trayOpen);
    EXPECT_TRUE(recorder->drive().status().lastImage.empty());
    expectCleanEnd(*session);
}

// A 24-bit/96 kHz WAVE of an audio editor: decoded with dither and
// converted while burning, its LIST/INFO title on the disc as CD-TEXT.
class HiResWaveBurnE2E : public SoundFileBurnE2E {
protected:
    void SetUp() override {} // made here, no encoder needed
};

TEST_F(HiResWaveBurnE2E, A24Bit96kHzWaveBurnsDitheredAroundTheRoundedValueWithItsInfoTitle)
{
    const testsupport::WaveSpec hires{96000, 2, 24, 96000 * 3 + 12345};
    const auto samples = testsupport::musicSamples(hires);
    std::string data;
    // 24-bit little-endian samples, three bytes each from the low byte up.
    for (const std::int32_t s : samples)
        for (int i = 0; i < 3; ++i)
            data += static_cast<char>((static_cast<std::uint32_t>(s) >> (8 * i)) & 0xFF);
    // A LIST chunk of type INFO holding one INAM subchunk, the title null-terminated.
    const std::string info = "INFO" + testsupport::chunk("INAM", std::string("Hi-Res Take") + '\0');
    const auto wave = dir / "take.wav";
    testsupport::writeFile(wave, testsupport::riffFile(testsupport::chunk("fmt ", testsupport::formatBody(hires))
                                                       + testsupport::chunk("LIST", info)
                                                       + testsupport::chunk("data", data)));
    add(wave);
    EXPECT_EQ(tracks.item(0).title, "Hi-Res Take");
    // The inspector takes the title from INAM and the format description from the fmt chunk.
    EXPECT_EQ(tracks.item(0).formatDescription, "WAVE 24 bit 96000Hz Stereo");
    EXPECT_EQ(tracks.item(0).byteLength, wholeSeconds(hires.frames, 96000));
    const auto image = burnLayout(true);
    ASSERT_EQ(image.bin.size(), 4u * 176400);
    const auto titles = cueValues(image.cue, "TITLE");
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1], "\"Hi-Res Take\"");

    // The same audio rounded to 16 bits, through the 16-bit reader: the
    // burned samples differ from it by at most one step, averaging 0.
    std::vector<std::int32_t> rounded;
    for (const std::int32_t s : samples)
        rounded.push_back(static_cast<std::int32_t>(std::lround(s / 256.0)));
    const auto reference = dir / "rounded.wav";
    testsupport::writeWaveSamples(reference, {96000, 2, 16, hires.frames}, rounded);
    CollectingSink sink;
    base::NullNotifier quiet;
    // Default producer options, as for the reference in the FLAC test.
    ASSERT_TRUE(audio::produceWaveTrack(reference, sink, {quiet, texts}, {}));
    const auto burned = trackSamples(image, 0);
    ASSERT_EQ(sink.audio.size(), burned.size() * 2);
    double sum = 0;
    std::size_t moved = 0;
    for (std::size_t i = 0; i < burned.size(); ++i) {
        const int expected = static_cast<std::int16_t>(sink.audio[2 * i] | sink.audio[2 * i + 1] << 8);
        const int difference = burned[i] - expected;
        // The same bounds as the dithered FLAC test: at most one step apart, a mean near 0, and
        // more than one sample in 20 moved.
        ASSERT_LE(std::abs(difference), 1) << i;
        sum += difference;
        moved += difference != 0;
    }
    EXPECT_NEAR(sum / static_cast<double>(burned.size()), 0.0, 0.02);
    EXPECT_GT(moved, burned.size() / 20);
}

} // namespace
