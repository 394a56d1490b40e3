#include <gtest/gtest.h>

#include <cmath>

#include "audio/audio_messages.h"
#include "audio/producers.h"
#include "audio/wave_file.h"
#include "audio_test_support.h"
#include "base/recording_notifier.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"

namespace {

using audiotest::CollectingSink;
using testsupport::WaveSpec;

struct ProducerRun {
    bool ok = false;
    std::vector<base::Message> messages;
};

ProducerRun produceWave(const std::filesystem::path& path, CollectingSink& sink, audio::ProducerOptions options = {})
{
    base::RecordingNotifier notifier;
    const base::TextLookup texts;
    ProducerRun r;
    r.ok = audio::produceWaveTrack(path, sink, {notifier, texts}, options);
    r.messages = notifier.messages();
    return r;
}

TEST(WaveProducer, TenSecondsGiveTenDataBlocksAndASilentTrackEnd)
{
    testsupport::TempDir dir;
    const WaveSpec spec{44100, 2, 16, 441000};
    testsupport::writeWaveFile(dir / "ten.wav", spec);
    CollectingSink sink;
    const ProducerRun r = produceWave(dir / "ten.wav", sink);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    ASSERT_EQ(sink.blocks.size(), 11u);
    EXPECT_EQ(sink.count(audio::BLOCK_DATA), 10);
    EXPECT_EQ(sink.blocks.back()->kind, audio::BLOCK_TRACK_END);
    EXPECT_EQ(sink.blocks.back()->payloadLength, audio::kPcmBlockBytes);
    const auto& tail = sink.blocks.back()->samples;
    EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](std::int16_t s) { return s == 0; }));
    const auto samples = sink.samples();
    for (std::uint32_t f = 0; f < spec.frames; f += 997) {
        ASSERT_EQ(samples[2 * f], testsupport::patternSample(f, 0)) << f;
        ASSERT_EQ(samples[2 * f + 1], testsupport::patternSample(f, 1)) << f;
    }
}

TEST(WaveProducer, PartialLastSecondStartsTheTrackEndBlock)
{
    testsupport::TempDir dir;
    const WaveSpec spec{44100, 1, 16, 44100 + 1000}; // mono, 1 s + 1,000 frames
    testsupport::writeWaveFile(dir / "mono.wav", spec);
    CollectingSink sink;
    ASSERT_TRUE(produceWave(dir / "mono.wav", sink).ok);
    ASSERT_EQ(sink.blocks.size(), 2u);
    const auto s = sink.samples();
    for (std::uint32_t f = 0; f < spec.frames; ++f) {
        ASSERT_EQ(s[2 * f], testsupport::patternSample(f, 0)) << f;
        ASSERT_EQ(s[2 * f + 1], testsupport::patternSample(f, 0)) << f;
    }
    EXPECT_TRUE(std::all_of(s.begin() + 2 * spec.frames, s.end(), [](std::int16_t v) { return v == 0; }));
}

// Several "data" chunks form one stream; a piece left incomplete at the end
// of one chunk continues with the next chunk's bytes.
TEST(WaveProducer, SeveralDataChunksAreOneStream)
{
    testsupport::TempDir dir;
    const WaveSpec spec{44100, 2, 16, 0};
    const std::string chunks = testsupport::chunk("fmt ", testsupport::formatBody(spec))
        + testsupport::chunk("data", testsupport::patternBytes(spec, 0, 30000))
        + testsupport::chunk("LIST", std::string(33, 'x'))
        + testsupport::chunk("data", testsupport::patternBytes(spec, 30000, 60000));
    testsupport::writeFile(dir / "chunks.wav", testsupport::riffFile(chunks));
    CollectingSink sink;
    ASSERT_TRUE(produceWave(dir / "chunks.wav", sink).ok);
    ASSERT_EQ(sink.count(audio::BLOCK_DATA), 2);
    const auto s = sink.samples();
    for (std::uint32_t f = 0; f < 90000; ++f)
        ASSERT_EQ(s[2 * f + 1], testsupport::patternSample(f, 1)) << f;
}

TEST(WaveProducer, OtherRatesAreResampledToFullBlocks)
{
    testsupport::TempDir dir;
    for (std::uint32_t rate : {22050u, 48000u, 8000u}) {
        SCOPED_TRACE(rate);
        testsupport::writeWaveFile(dir / "r.wav", WaveSpec{rate, 1, 16, rate * 3});
        CollectingSink sink;
        ASSERT_TRUE(produceWave(dir / "r.wav", sink).ok);
        EXPECT_EQ(sink.count(audio::BLOCK_DATA), 3);
        EXPECT_EQ(sink.count(audio::BLOCK_TRACK_END), 1);
        // The data blocks are full: the last frame of each second is audio.
        for (int b = 0; b < 3; ++b)
            EXPECT_NE(sink.blocks[static_cast<std::size_t>(b)]->samples[audio::kPcmBlockSamples - 2], 0);
    }
    // 22,050 Hz: every other output frame is an input frame.
    testsupport::writeWaveFile(dir / "h.wav", WaveSpec{22050, 2, 16, 22050});
    CollectingSink sink;
    ASSERT_TRUE(produceWave(dir / "h.wav", sink).ok);
    for (std::uint32_t f = 0; f + 1 < 22050; f += 101)
        ASSERT_EQ(sink.blocks[0]->samples[4 * f + 1], testsupport::patternSample(f, 1)) << f;
}

// A rate of 0 is measured as 44,100 Hz when the file is added, so it is
// produced as 44,100 Hz too; a rate the converter cannot convert is a format
// that is not supported, not a lack of memory.
TEST(WaveProducer, RateZeroCountsAs44100AndUnconvertibleRatesAreRefused)
{
    testsupport::TempDir dir;
    testsupport::writeWaveFile(dir / "zero.wav", WaveSpec{0, 2, 16, 44100 + 10});
    CollectingSink sink;
    ASSERT_TRUE(produceWave(dir / "zero.wav", sink).ok);
    EXPECT_EQ(sink.count(audio::BLOCK_DATA), 1);
    EXPECT_EQ(sink.samples()[2 * 44105], testsupport::patternSample(44105, 0));

    for (std::uint32_t rate : {4000000u, 768001u, 44u, 1u}) {
        SCOPED_TRACE(rate);
        testsupport::writeWaveFile(dir / "odd.wav", WaveSpec{rate, 2, 16, 10});
        CollectingSink refused;
        const ProducerRun r = produceWave(dir / "odd.wav", refused);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].text, "Not supported wave format of file " + (dir / "odd.wav").string()
                                          + ". Must in 44.1kHz 16 bits stereo format.");
    }
}

// 22,050 Hz is converted by a factor of two: output frame 2k is input frame
// k, frame 2k + 1 the rounded mean of frames k and k + 1, across the joins
// of the one-second pieces too; the last input frame stands for its missing
// neighbour. 2.5 s of audio fill two data blocks and half the track end.
TEST(WaveProducer, A22050HzSourceIsInterpolatedExactlyAcrossPieces)
{
    testsupport::TempDir dir;
    const WaveSpec spec{22050, 2, 16, 22050 * 5 / 2};
    testsupport::writeWaveFile(dir / "half.wav", spec);
    CollectingSink sink;
    ASSERT_TRUE(produceWave(dir / "half.wav", sink).ok);
    EXPECT_EQ(sink.count(audio::BLOCK_DATA), 2);
    EXPECT_EQ(sink.count(audio::BLOCK_TRACK_END), 1);
    const auto out = sink.samples();
    ASSERT_EQ(out.size(), 3u * 88200);
    const auto at = [&](std::uint32_t frame, std::uint16_t c) { return static_cast<int>(out[2 * frame + c]); };
    for (std::uint32_t k = 0; k < spec.frames; ++k) {
        for (std::uint16_t c = 0; c < 2; ++c) {
            const int sample = testsupport::patternSample(k, c);
            const int next = k + 1 < spec.frames ? testsupport::patternSample(k + 1, c) : sample;
            const int mean = static_cast<int>(std::floor((sample + next) / 2.0 + 0.5));
            ASSERT_EQ(at(2 * k, c), sample) << k;
            ASSERT_EQ(at(2 * k + 1, c), mean) << k;
        }
    }
    EXPECT_TRUE(std::all_of(out.begin() + 4 * spec.frames, out.end(), [](std::int16_t v) { return v == 0; }));
}

// Whatever the rate, every input sample reaches the track: the converter's
// last outputs are flushed into the track-end block, and the track's
// whole seconds hold all of them.
TEST(WaveProducer, ResampledTracksKeepTheirEndAndTheirLength)
{
    testsupport::TempDir dir;
    for (std::uint32_t rate : {22050u, 48000u, 32000u, 8000u, 96000u}) {
        for (std::uint32_t frames : {rate, rate * 5 / 2, rate * 2 - 1}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(frames) + " frames");
            // A constant left channel shows where the audio ends.
            const WaveSpec spec{rate, 2, 16, frames};
            std::string samples;
            for (std::uint32_t f = 0; f < frames; ++f)
                samples += std::string("\x10\x27", 2) + testsupport::patternBytes({rate, 1, 16, 0}, f, 1);
            testsupport::writeFile(dir / "r.wav", testsupport::riffFile(testsupport::chunk(
                                                      "fmt ", testsupport::formatBody(spec)) + testsupport::chunk("data", samples)));
            CollectingSink sink;
            ASSERT_TRUE(produceWave(dir / "r.wav", sink).ok);
            const auto out = sink.samples();
            std::size_t audioFrames = 0;
            while (audioFrames * 2 < out.size() && out[audioFrames * 2] == 10000)
                ++audioFrames;
            // Output j lies at input time j × step / 32,768, step being
            // trunc(32,768 × rate / 44,100 + 0.5): each one before the end
            // of the input is made.
            const std::uint64_t step = static_cast<std::uint64_t>(32768.0 * rate / 44100.0 + 0.5);
            EXPECT_EQ(audioFrames, (std::uint64_t{frames} * 32768 + step - 1) / step);
            EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(audioFrames) * 2, out.end(),
                                    [](std::int16_t v) { return v == 0; }));
            // The track (measured as the inspector does) holds all of it;
            // a block beyond its seconds is silence the writer leaves out.
            const std::uint64_t seconds = audio::cdByteLength(std::uint64_t{frames} * 4, true, rate) / 176400;
            EXPECT_LE(audioFrames, seconds * 44100);
            EXPECT_EQ(sink.blocks.size(), audioFrames / 44100 + 1);
            EXPECT_EQ(sink.count(audio::BLOCK_TRACK_END), 1);
            EXPECT_EQ(sink.blocks.back()->kind, audio::BLOCK_TRACK_END);
        }
    }
}

TEST(WaveProducer, GainScalesEveryBlockWithSaturation)
{
    testsupport::TempDir dir;
    testsupport::writeWaveFile(dir / "g.wav", WaveSpec{44100, 2, 16, 50000});
    CollectingSink sink;
    audio::ProducerOptions options;
    options.gain = {true, 1.5};
    ASSERT_TRUE(produceWave(dir / "g.wav", sink, options).ok);
    const auto s = sink.samples();
    for (std::uint32_t f = 0; f < 50000; f += 13) {
        const double v = std::trunc(testsupport::patternSample(f, 0) * 1.5 + 0.5);
        ASSERT_EQ(s[2 * f], static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0))) << f;
    }
}

TEST(WaveProducer, CancelWhileTheSinkIsFullEndsWithoutATrackEnd)
{
    testsupport::TempDir dir;
    testsupport::writeWaveFile(dir / "c.wav", WaveSpec{44100, 2, 16, 44100 * 5});
    CollectingSink sink;
    sink.capacity = 2;
    sink.stopAfterFullAnswers = 3;  // cancelled while it waits for room
    const ProducerRun r = produceWave(dir / "c.wav", sink);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(sink.blocks.size(), 2u);
    EXPECT_EQ(sink.count(audio::BLOCK_TRACK_END), 0);
    EXPECT_EQ(sink.fullAnswers, 3) << "it looked again while waiting and stopped at the cancel";
}

TEST(WaveProducer, FailuresAreReportedToTheBurnDialog)
{
    testsupport::TempDir dir;
    const WaveSpec adpcm{44100, 2, 16, 100, 0x0011};
    const WaveSpec sixChannels{44100, 6, 16, 100};
    testsupport::writeWaveFile(dir / "adpcm.wav", adpcm);
    testsupport::writeWaveFile(dir / "6ch.wav", sixChannels);
    testsupport::writeFile(dir / "short.wav", "RIFF");
    testsupport::writeFile(dir / "notwave.wav", testsupport::riffFile("").replace(8, 4, "AVI "));
    struct Case {
        std::string file;
        int messageId;
        std::string text;
    };
    const auto p = [&](const char* f) { return (dir / f).string(); };
    const Case cases[] = {
        {"missing.wav", 104, "Can't open file " + p("missing.wav") + "."},
        {"short.wav", 154, "Error while reading wave header of file " + p("short.wav") + "."},
        {"notwave.wav", 155, "Not supported wave format of file " + p("notwave.wav")
                                 + ". Must in 44.1kHz 16 bits stereo format."},
        {"adpcm.wav", 4302, "Wave file " + p("adpcm.wav")
                               + " holds IMA ADPCM audio, which cannot be burned. Only PCM and floating-point wave files"
                                 " are supported."},
        {"6ch.wav", 3000, "Wave file " + p("6ch.wav") + " has 6 channels. Only mono and stereo files are supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CollectingSink sink;
        const ProducerRun r = produceWave(dir / c.file, sink);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(sink.stop.isSet());
        EXPECT_TRUE(sink.blocks.empty());
        // Only the burn dialog is told: it logs the text, so the log shows it once.
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].id, audio::kMsgBurnFailed);
        EXPECT_EQ(r.messages[0].text, c.text);
    }
}

TEST(Mp3Producer, FailuresGoToTheBurnDialog)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "noise.mp3", audiotest::garbage(409700));
    const base::TextLookup texts;
    for (const char* file : {"missing.mp3", "noise.mp3"}) {
        SCOPED_TRACE(file);
        base::RecordingNotifier notifier;
        CollectingSink sink;
        EXPECT_FALSE(audio::produceMp3Track(dir / file, sink, {notifier, texts}, {}));
        EXPECT_TRUE(sink.stop.isSet());
        const auto m = notifier.messagesWithId(audio::kMsgBurnFailed);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, std::string(file) == "noise.mp3"
                                 ? "File read error while decoding. (File: " + (dir / file).string() + ")\n"
                                 : "Can't open file " + (dir / file).string() + ".");
    }
}

// Hand-made silent frames: 1,000 frames of 1,152 samples are 26.12 s, so 26
// data blocks and a track-end block; a stop before the start gives nothing.
TEST(Mp3Producer, EmitsOneBlockPerSecondAndStopsOnRequest)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "s.mp3", audiotest::repeat(audiotest::silentFrame({}), 1000));
    const base::TextLookup texts;
    base::RecordingNotifier notifier;
    CollectingSink sink;
    ASSERT_TRUE(audio::produceMp3Track(dir / "s.mp3", sink, {notifier, texts}, {}));
    EXPECT_EQ(sink.count(audio::BLOCK_DATA), 26);
    EXPECT_EQ(sink.count(audio::BLOCK_TRACK_END), 1);

    CollectingSink stopped;
    stopped.stop.set();
    EXPECT_FALSE(audio::produceMp3Track(dir / "s.mp3", stopped, {notifier, texts}, {}));
    EXPECT_TRUE(stopped.blocks.empty());
    EXPECT_TRUE(notifier.messages().empty());
}

} // namespace
