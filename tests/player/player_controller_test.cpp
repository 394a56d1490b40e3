#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/producers.h"
#include "support/audio_tools.h"
#include "support/mp3_fixture.h"
#include "audio/wave_file.h"
#include "base/message_queue.h"
#include "base/prompter.h"
#include "base/recording_notifier.h"
#include "layout/file_inspection.h"
#include "player/null_wave_out.h"
#include "player/player_controller.h"
#include "player/player_messages.h"
#include "scripted_wave_out.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"

namespace {

using player::ListKind;
using player::PlayerController;
using playertest::ScriptedWaveOut;
using testsupport::WaveSpec;

constexpr std::uint32_t kSecond = 176400;

// A list of rows as the main window would hand them to the player.
class Rows final : public player::PlayerList {
public:
    std::size_t rowCount() const override { return items.size(); }
    const layout::TrackItem& item(std::size_t row) const override { return items.at(row); }
    std::optional<std::size_t> selectedRow() const override { return selected; }
    void select(std::size_t row) override { selected = row; }
    void setExactLength(std::size_t row, std::uint32_t byteLength) override
    {
        items.at(row).byteLength = byteLength;
        items.at(row).lengthExact = true;
        stored.push_back({row, byteLength});
    }

    std::vector<layout::TrackItem> items;
    std::optional<std::size_t> selected;
    std::vector<std::pair<std::size_t, std::uint32_t>> stored;
};

class Window final : public base::ViewObserver<player::PlayerView> {
public:
    void viewChanged(const player::PlayerView& view) override { last = view; }
    void closeView(bool accepted) override { closed = accepted; }
    player::PlayerView last;
    std::optional<bool> closed;
};

// The bytes the player should write for a 44,100 Hz stereo pattern file:
// its samples from a frame on, then silence to the end of the last second.
std::vector<std::byte> patternOutput(std::uint32_t firstFrame, std::uint32_t frames)
{
    const std::string samples = testsupport::patternBytes({44100, 2, 16, 0}, firstFrame, frames);
    std::vector<std::byte> bytes(reinterpret_cast<const std::byte*>(samples.data()),
                                 reinterpret_cast<const std::byte*>(samples.data()) + samples.size());
    bytes.resize((bytes.size() + kSecond - 1) / kSecond * kSecond);
    return bytes;
}

// A file's samples as Debian's mpg123 decodes them (gapless trimming off),
// as 16-bit stereo bytes; empty when mpg123 fails.
std::vector<std::byte> mpg123Output(const std::filesystem::path& mp3, const std::filesystem::path& scratch)
{
    const std::optional<std::vector<std::int16_t>> samples = testsupport::mpg123Decode(mp3, scratch);
    if (!samples)
        return {};
    const auto* bytes = reinterpret_cast<const std::byte*>(samples->data());
    return {bytes, bytes + samples->size() * 2};
}

bool haveMp3Tools()
{
    return std::system("command -v sox >/dev/null && command -v lame >/dev/null && command -v mpg123 >/dev/null") == 0;
}

std::int16_t sampleAt(const std::vector<std::byte>& bytes, std::size_t index)
{
    std::int16_t value = 0;
    std::memcpy(&value, bytes.data() + index * 2, 2);
    return value;
}

class PlayerTest : public ::testing::Test {
protected:
    base::TextLookup texts;
    base::MessageQueue messages;
    base::ScriptedPrompter prompter;
    base::RecordingNotifier log;
    testsupport::TempDir dir;
    Rows rows;
    Window window;
    std::unique_ptr<player::WaveOut> output;
    std::unique_ptr<PlayerController> controller;

    void start(std::unique_ptr<player::WaveOut> out, player::AtListEnd atListEnd = player::AtListEnd::Wrap)
    {
        output = std::move(out);
        PlayerController::Services services{texts, prompter, messages, &log};
        services.atListEnd = atListEnd;
        controller = std::make_unique<PlayerController>(*output, services);
        controller->setObserver(&window);
        controller->setList(ListKind::TrackList, &rows);
    }
    ScriptedWaveOut& scripted() { return static_cast<ScriptedWaveOut&>(*output); }

    void TearDown() override
    {
        if (controller)
            controller->setObserver(nullptr);
        controller.reset();
    }

    // The window's message loop, until the condition holds (bounded).
    bool pumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 6000 && !done(); ++i)
            messages.dispatch([&](const base::Message& m) { controller->handle(m); }, std::chrono::milliseconds(5));
        return done();
    }
    bool pumpUntilProducerEnded()
    {
        return pumpUntil([&] { return !controller->workersRunning(); });
    }

    std::filesystem::path wave(const std::string& name, WaveSpec spec)
    {
        const auto path = dir / name;
        testsupport::writeWaveFile(path, spec);
        return path;
    }
    void addRow(const std::filesystem::path& path)
    {
        const auto result = layout::inspectFile({path.string()}, texts);
        ASSERT_EQ(result.outcome, layout::InspectionResult::Outcome::Added) << result.error;
        rows.items.push_back(result.item);
    }
    void addWaveRow(const std::string& name, double seconds, std::uint32_t rate = 44100, std::uint16_t channels = 2)
    {
        addRow(wave(name, {rate, channels, 16, static_cast<std::uint32_t>(seconds * rate)}));
    }
};

TEST_F(PlayerTest, TwelveSecondWavePlaysOutThroughTheNullSinkAndTheNextRowFollows)
{
    addWaveRow("twelve.wav", 12);
    addWaveRow("three.wav", 3);
    rows.selected = 0;
    start(std::make_unique<player::NullWaveOut>());
    controller->play(ListKind::TrackList);
    EXPECT_EQ(controller->currentItem().path, rows.items[0].path);
    ASSERT_TRUE(pumpUntil([&] { return controller->currentItem().path == rows.items[1].path; }));
    EXPECT_EQ(rows.selected, 1u);
    EXPECT_TRUE(window.last.playing);
    EXPECT_EQ(window.last.title, " *** " + rows.items[1].path + " ***");
    EXPECT_EQ(window.last.sliderMaximum, 4);
}

// The bytes that reach the output are the file's samples in whole seconds:
// a stereo WAVE as it is, a mono 22,050 Hz one converted to both channels.
TEST_F(PlayerTest, OutputIsTheFilesSamplesInWholeSeconds)
{
    addWaveRow("stereo.wav", 12.5);
    // A 441 Hz tone at 22,050 Hz mono: converted, it is the same tone at
    // 44,100 Hz on both channels.
    const testsupport::WaveSpec mono{22050, 1, 16, 22050 * 32 / 10};
    std::vector<std::int32_t> tone(mono.frames);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int32_t>(std::lround(10000 * std::sin(2 * M_PI * 441 * double(i) / 22050)));
    testsupport::writeWaveSamples(dir / "mono.wav", mono, tone);
    addRow(dir / "mono.wav");
    rows.selected = 0;
    start(std::make_unique<ScriptedWaveOut>(true));
    controller->play(ListKind::TrackList);
    ASSERT_TRUE(pumpUntil([&] { return rows.selected == 1u && controller->currentItem().path == rows.items[1].path; }));
    ASSERT_TRUE(pumpUntil([&] { return rows.selected == 0u; }));
    std::vector<std::uint64_t> playbacks;
    for (const auto& w : scripted().written)
        if (playbacks.empty() || playbacks.back() != w.playback)
            playbacks.push_back(w.playback);
    ASSERT_GE(playbacks.size(), 2u);
    const auto first = scripted().bytesOf(playbacks[0]);
    EXPECT_EQ(first.size(), 13u * kSecond);
    EXPECT_TRUE(first == patternOutput(0, 44100 * 25 / 2));

    const auto second = scripted().bytesOf(playbacks[1]);
    ASSERT_EQ(second.size(), 4u * kSecond);
    const std::size_t frames = 44100 * 32 / 10;
    for (std::size_t i = 100; i + 100 < frames; ++i) {
        const double expected = 10000 * std::sin(2 * M_PI * 441 * double(i) / 44100);
        ASSERT_NEAR(sampleAt(second, 2 * i), expected, 200) << i;
        ASSERT_EQ(sampleAt(second, 2 * i + 1), sampleAt(second, 2 * i)) << i;
    }
    for (std::size_t i = frames + 100; i < 4 * 44100; ++i)
        ASSERT_EQ(sampleAt(second, 2 * i), 0) << i;
}

TEST_F(PlayerTest, NextOnTheLastRowPlaysTheFirstAndPreviousOnTheFirstTheLast)
{
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        addWaveRow(name, 2);
    start(std::make_unique<ScriptedWaveOut>());
    struct Case {
        std::size_t from;
        bool forward;
        std::size_t to;
    };
    for (const Case c : {Case{2, true, 0}, Case{0, false, 2}, Case{0, true, 1}, Case{1, false, 0}}) {
        rows.selected = c.from;
        c.forward ? controller->next() : controller->previous();
        EXPECT_EQ(rows.selected, c.to) << c.from << (c.forward ? " next" : " previous");
        EXPECT_EQ(controller->currentItem().path, rows.items[c.to].path);
        EXPECT_EQ(window.last.sliderPosition, 0);
    }
    // Without a selected row Next and Previous only stop.
    rows.selected.reset();
    controller->next();
    EXPECT_TRUE(controller->currentItem().path.empty());
    EXPECT_EQ(window.last.title, "== Internal Mini Player ==");
    EXPECT_EQ(window.last.time, "00:00 / 00:00");
    ASSERT_TRUE(pumpUntilProducerEnded());
}

// Seeking to 90 s skips 90 × rate × 4 ÷ 44,100 bytes of the samples (half
// of that for mono): the first sample played is the source's at 90 s.
TEST_F(PlayerTest, SeekingTo90SecondsStartsAtTheSourcesSampleThere)
{
    struct Case {
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint64_t skippedBytes;
    };
    for (const Case c : {Case{44100, 2, 15876000}, Case{22050, 1, 3969000}}) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(audio::waveStartOffset(90 * std::uint64_t{kSecond}, c.rate, c.channels), c.skippedBytes);
        rows.items.clear();
        addWaveRow("long" + std::to_string(c.rate) + ".wav", 92, c.rate, c.channels);
        rows.selected = 0;
        start(std::make_unique<ScriptedWaveOut>());
        controller->moveSlider(90, true);
        EXPECT_EQ(window.last.time, "01:30 / 00:00");
        controller->moveSlider(90, false);
        EXPECT_EQ(window.last.sliderPosition, 90);
        EXPECT_EQ(window.last.sliderMaximum, 93);
        EXPECT_EQ(window.last.time, "01:30 / 01:33");
        ASSERT_TRUE(pumpUntil([&] { return scripted().written.size() >= 3; }));
        const std::uint32_t frame = static_cast<std::uint32_t>(c.skippedBytes / (2u * c.channels));
        const auto& played = scripted().written[0].bytes;
        EXPECT_EQ(sampleAt(played, 0), testsupport::patternSample(frame, 0));
        EXPECT_EQ(sampleAt(played, 1), testsupport::patternSample(frame, c.channels == 2 ? 1 : 0));
        // 2 s of audio remain: two data blocks and the silent end.
        EXPECT_EQ(scripted().written[2].bytes, std::vector<std::byte>(kSecond));
        controller->stop();
        ASSERT_TRUE(pumpUntilProducerEnded());
        controller.reset();
    }
}

// Seeks one after another, some before the previous producer has ended:
// the last one plays the track from exactly there, and the track's end,
// Next and Previous work as before.
TEST_F(PlayerTest, AfterAnyNumberOfSeeksTheLastPlaysAndTheTrackMovesOn)
{
    addWaveRow("a.wav", 20);
    addWaveRow("b.wav", 2);
    rows.selected = 0;
    start(std::make_unique<ScriptedWaveOut>());
    controller->play();
    ASSERT_TRUE(pumpUntil([&] { return scripted().written.size() == 10; }));
    const std::uint64_t first = scripted().written.back().playback;
    for (int seconds : {5, 15, 2})
        controller->moveSlider(seconds, false);
    ASSERT_TRUE(pumpUntil([&] { return scripted().written.back().playback != first; }));
    controller->moveSlider(17, false);
    EXPECT_EQ(window.last.time, "00:17 / 00:21");
    ASSERT_TRUE(pumpUntilProducerEnded());
    const std::uint64_t last = scripted().written.back().playback;
    // Three seconds of audio, then the track's silent end.
    std::vector<std::byte> expected = patternOutput(17 * 44100, 3 * 44100);
    expected.resize(expected.size() + kSecond);
    EXPECT_TRUE(scripted().bytesOf(last) == expected);
    while (scripted().completeNext())
        messages.dispatch([&](const base::Message& m) { controller->handle(m); }, std::chrono::milliseconds(0));
    ASSERT_TRUE(pumpUntil([&] { return rows.selected == 1u && window.last.time == "00:00 / 00:03"; }));
    EXPECT_EQ(controller->currentItem().path, rows.items[1].path);
    ASSERT_TRUE(pumpUntil([&] { return scripted().written.back().playback != last; }));

    controller->moveSlider(1, false);
    controller->previous();
    EXPECT_EQ(rows.selected, 0u);
    EXPECT_EQ(window.last.time, "00:00 / 00:21");
    ASSERT_TRUE(pumpUntilProducerEnded());
    EXPECT_TRUE(scripted().bytesOf(scripted().written.back().playback) == patternOutput(0, 10 * 44100));
}

// A seek is in the track being played, even when the list's selection has
// moved to another row meanwhile; a position past the end is the end.
TEST_F(PlayerTest, ASeekStaysInThePlayingTrack)
{
    addWaveRow("a.wav", 20);
    addWaveRow("b.wav", 30);
    rows.selected = 0;
    start(std::make_unique<ScriptedWaveOut>());
    controller->play();
    rows.selected = 1;
    controller->moveSlider(12, false);
    EXPECT_EQ(controller->currentItem().path, rows.items[0].path);
    EXPECT_EQ(window.last.title, " *** " + rows.items[0].path + " ***");
    EXPECT_EQ(window.last.time, "00:12 / 00:21");
    controller->moveSlider(95, false);
    EXPECT_EQ(window.last.sliderPosition, 21);
    ASSERT_TRUE(pumpUntilProducerEnded());
}

// A track shorter than the ring: its blocks are written as they come, and
// the buffer carrying its last block ends it.
TEST_F(PlayerTest, FiveSecondTrackPlaysAndAdvances)
{
    addWaveRow("five.wav", 4.5);
    addWaveRow("next.wav", 2);
    rows.selected = 0;
    start(std::make_unique<ScriptedWaveOut>());
    controller->play(ListKind::TrackList);
    ASSERT_TRUE(pumpUntil([&] { return scripted().written.size() == 5; }));
    ASSERT_TRUE(pumpUntilProducerEnded());
    EXPECT_EQ(scripted().written.size(), 5u);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(scripted().written[static_cast<std::size_t>(n)].number, n + 1);
    for (int played = 0; played < 4; ++played) {
        ASSERT_TRUE(scripted().completeNext());
        messages.dispatch([&](const base::Message& m) { controller->handle(m); }, std::chrono::milliseconds(0));
        EXPECT_EQ(rows.selected, 0u);
    }
    ASSERT_TRUE(scripted().completeNext());
    ASSERT_TRUE(pumpUntil([&] { return rows.selected == 1u; }));
    EXPECT_EQ(controller->currentItem().path, rows.items[1].path);
    ASSERT_TRUE(pumpUntil([&] { return scripted().written.size() == 8; }));
}

TEST_F(PlayerTest, RefillsKeepTenBuffersQueuedAndTheEndIsTheLastBlocksBuffer)
{
    addWaveRow("long.wav", 14);
    rows.selected = 0;
    start(std::make_unique<ScriptedWaveOut>(), player::AtListEnd::Stop);
    controller->play();
    ASSERT_TRUE(pumpUntil([&] { return scripted().written.size() == 10; }));
    EXPECT_EQ(scripted().queuedCount(), 10u);
    for (int done = 0; done < 5; ++done) {
        ASSERT_TRUE(scripted().completeNext());
        ASSERT_TRUE(pumpUntil([&] { return scripted().written.size() == std::size_t(11 + done); }));
    }
    // 14 data blocks and the end block: buffers 1 … 10, then 1 … 5.
    ASSERT_TRUE(pumpUntilProducerEnded());
    ASSERT_EQ(scripted().written.size(), 15u);
    EXPECT_EQ(scripted().written.back().number, 5);
    while (scripted().completeNext())
        messages.dispatch([&](const base::Message& m) { controller->handle(m); }, std::chrono::milliseconds(0));
    ASSERT_TRUE(pumpUntil([&] { return !window.last.playing; }));
    EXPECT_EQ(scripted().written.size(), 15u);
    EXPECT_EQ(window.last.title, "== Internal Mini Player ==");
}

TEST_F(PlayerTest, SongWithUpperCaseMp3EndingPlaysThroughTheMp3Producer)
{
    if (!haveMp3Tools())
        GTEST_SKIP() << "sox and lame make the MP3 file, mpg123 decodes it";
    const auto wav = dir / "song.wav";
    const auto mp3 = dir / "SONG.MP3";
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + wav.string() + "' synth 2.5 sine 440 vol 0.5 2>/dev/null"
                           " && lame --quiet -b 320 '" + wav.string() + "' '" + mp3.string() + "'").c_str()),
              0);
    addRow(mp3);
    rows.selected = 0;
    start(std::make_unique<ScriptedWaveOut>(true), player::AtListEnd::Stop);
    controller->play(ListKind::TrackList);
    ASSERT_TRUE(pumpUntil([&] { return !window.last.playing && !controller->workersRunning(); }));
    ASSERT_FALSE(scripted().written.empty());
    const auto played = scripted().bytesOf(scripted().written[0].playback);
    EXPECT_EQ(played.size(), 3u * kSecond);
    std::vector<std::byte> expected = mpg123Output(mp3, dir.path());
    ASSERT_FALSE(expected.empty());
    expected.resize(3u * kSecond);
    EXPECT_TRUE(played == expected);
    EXPECT_TRUE(log.messages().empty());
}

// Seeking in an MP3 file steps over the whole frames before the position
// without decoding them: playback starts with the frame that holds it, and
// once the decoder has its footing again the samples are the full decode's.
TEST_F(PlayerTest, SeekingInAnMp3StartsAtTheFrameHoldingThePosition)
{
    if (!haveMp3Tools())
        GTEST_SKIP() << "sox and lame make the MP3 file, mpg123 decodes it";
    const auto wav = dir / "sweep.wav";
    const auto mp3 = dir / "sweep.mp3";
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + wav.string() + "' synth 5 sine 200-2000 vol 0.5 2>/dev/null"
                           " && lame --quiet -b 192 '" + wav.string() + "' '" + mp3.string() + "'").c_str()),
              0);
    addRow(mp3);
    rows.selected = 0;
    start(std::make_unique<ScriptedWaveOut>(true), player::AtListEnd::Stop);
    controller->moveSlider(2, false);
    ASSERT_TRUE(pumpUntil([&] { return !window.last.playing && !controller->workersRunning(); }));
    const auto played = scripted().bytesOf(scripted().written.at(0).playback);
    const auto full = mpg123Output(mp3, dir.path());
    ASSERT_FALSE(full.empty());
    // 76 frames of 1,152 samples lie wholly before 2 s (88,200 samples).
    const std::size_t skipped = 76 * 1152 * 2;
    const std::size_t settled = 4 * 1152 * 2;
    ASSERT_GT(played.size() / 2, settled + 44100);
    for (std::size_t i = settled; i < settled + 44100; ++i)
        ASSERT_EQ(sampleAt(played, i), sampleAt(full, skipped + i)) << i;
}

TEST_F(PlayerTest, StopDuringPrimingEndsThePlaybackAndPlaysNothingMore)
{
    addWaveRow("long.wav", 30);
    rows.selected = 0;
    start(std::make_unique<ScriptedWaveOut>());
    controller->play(ListKind::TrackList);
    controller->stop();
    EXPECT_EQ(window.last.title, "== Internal Mini Player ==");
    EXPECT_FALSE(window.last.playing);
    ASSERT_TRUE(pumpUntilProducerEnded());
    EXPECT_TRUE(scripted().written.empty());
    EXPECT_GE(scripted().resets, 1);
    // The player plays again afterwards.
    controller->play();
    ASSERT_TRUE(pumpUntil([&] { return scripted().written.size() == 10; }));
}

TEST_F(PlayerTest, UnreadableFileLeavesThePlayerResponsive)
{
    addWaveRow("good.wav", 2);
    layout::TrackItem broken = rows.items[0];
    broken.path = (dir / "vanished.wav").string();
    rows.items.insert(rows.items.begin(), broken);
    testsupport::writeFile(dir / "garbage.wav", std::string(5000, 'x'));
    broken.path = (dir / "garbage.wav").string();
    rows.items.insert(rows.items.begin(), broken);
    start(std::make_unique<ScriptedWaveOut>(true));
    for (std::size_t row : {0u, 1u}) {
        rows.selected = row;
        controller->play(ListKind::TrackList);
        ASSERT_TRUE(pumpUntil([&] { return !window.last.playing; })) << row;
        EXPECT_EQ(rows.selected, row);
        EXPECT_TRUE(scripted().written.empty());
    }
    EXPECT_EQ(log.messagesWithId(base::kMsgLogLine).size(), 2u);
    rows.selected = 2;
    controller->play();
    ASSERT_TRUE(pumpUntil([&] { return scripted().written.size() >= 3; }));
}

TEST_F(PlayerTest, EstimatedRowIsMeasuredBeforeItPlays)
{
    if (std::system("command -v sox >/dev/null && command -v lame >/dev/null") != 0)
        GTEST_SKIP() << "sox and lame make the MP3 file";
    const auto wav = dir / "tone.wav";
    const auto mp3 = dir / "tone.mp3";
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + wav.string() + "' synth 3.5 sine 440 vol 0.5 2>/dev/null"
                           " && lame --quiet -b 128 '" + wav.string() + "' '" + mp3.string() + "'").c_str()),
              0);
    addRow(mp3);
    const std::uint32_t exact = rows.items[0].byteLength;
    rows.items[0].lengthExact = false;
    rows.items[0].byteLength = 60 * kSecond;
    layout::TrackItem garbage = rows.items[0];
    testsupport::writeFile(dir / "garbage.mp3", std::string(70000, 'x'));
    garbage.path = (dir / "garbage.mp3").string();
    rows.items.push_back(garbage);
    start(std::make_unique<ScriptedWaveOut>());

    rows.selected = 0;
    controller->play(ListKind::TrackList);
    ASSERT_EQ(rows.stored.size(), 1u);
    EXPECT_EQ(rows.stored[0], std::make_pair(std::size_t{0}, exact));
    EXPECT_TRUE(rows.items[0].lengthExact);
    EXPECT_EQ(controller->currentItem().byteLength, exact);
    EXPECT_EQ(window.last.sliderMaximum, static_cast<int>(exact / kSecond));

    rows.selected = 1;
    controller->play(ListKind::TrackList);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, "File Error!");
    EXPECT_EQ(rows.stored.size(), 1u);
    EXPECT_FALSE(rows.items[1].lengthExact);
    EXPECT_TRUE(controller->currentItem().path.empty());
    ASSERT_TRUE(pumpUntilProducerEnded());
}

TEST_F(PlayerTest, OutputThatCannotBeOpenedLeavesAQuietUsableWindow)
{
    addWaveRow("a.wav", 2);
    rows.selected = 0;
    auto out = std::make_unique<ScriptedWaveOut>();
    out->refuse = true;
    start(std::move(out));
    EXPECT_FALSE(controller->outputOpen());
    const auto lines = log.messagesWithId(base::kMsgLogLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, texts.text(player::kTextNoSoundDevice));
    controller->play(ListKind::TrackList);
    controller->next();
    EXPECT_FALSE(controller->workersRunning());
    EXPECT_EQ(rows.selected, 0u);
    EXPECT_EQ(window.last.title, "== Internal Mini Player ==");
    controller->pressClose();
    EXPECT_EQ(window.closed, false);
}

TEST_F(PlayerTest, PositionTimerVolumeAndWindowMessages)
{
    addWaveRow("a.wav", 75);
    rows.items[0].title = "Title";
    rows.items[0].artist = "Artist";
    rows.selected = 0;
    auto out = std::make_unique<ScriptedWaveOut>();
    out->level = 16383;
    start(std::move(out));
    EXPECT_EQ(window.last.volumePercent, 24);
    EXPECT_EQ(window.last.caption, "Internal Mini Player");

    base::Message play;
    play.id = player::kMsgPlayerPlay;
    play.wParam = 0;
    controller->handle(play);
    EXPECT_EQ(window.last.title, " *** Artist - Title ***");
    EXPECT_EQ(window.last.time, "00:00 / 01:16");
    scripted().played = 61 * std::uint64_t{kSecond} + 5;
    controller->tick();
    EXPECT_EQ(window.last.time, "01:01 / 01:16");
    EXPECT_EQ(window.last.sliderPosition, 61);

    base::Message volume;
    volume.id = player::kMsgPlayerVolume;
    volume.wParam = 50;
    controller->handle(volume);
    EXPECT_EQ(scripted().level, 32767);
    EXPECT_EQ(window.last.volumePercent, 50);

    base::Message close;
    close.id = player::kMsgClosePlayer;
    controller->handle(close);
    EXPECT_FALSE(window.last.playing);
    ASSERT_TRUE(pumpUntil([&] { return window.closed.has_value(); }));
    EXPECT_FALSE(controller->workersRunning());
}

TEST(NullWaveOut, RealTimeReportsEveryBufferInOrder)
{
    base::MessageQueue messages;
    player::NullWaveOut output(player::NullWaveOut::Pace::RealTime);
    ASSERT_TRUE(output.open(messages));
    std::vector<std::byte> bytes(1764);
    for (int n = 1; n <= 3; ++n)
        output.write({bytes, n, 7});
    std::vector<std::int64_t> reported;
    for (int i = 0; i < 1000 && reported.size() < 3; ++i)
        if (auto m = messages.next(std::chrono::milliseconds(10)))
            reported.push_back(m->wParam);
    EXPECT_EQ(reported, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(output.position(), std::optional<std::uint64_t>(3 * 1764));
    output.reset();
    EXPECT_EQ(output.position(), std::optional<std::uint64_t>(0));
}

} // namespace
