// Decoding real MP3 files made by Debian's sox and lame, compared sample for
// sample with Debian's mpg123 (gapless trimming off). Skipped when a tool is
// missing (scripts/ensure-packages.sh --tests installs them).
#include <gtest/gtest.h>

#include "audio/mp3_decode_stream.h"
#include "audio/mp3_info.h"
#include "audio/mp3_tags.h"
#include "audio/producers.h"
#include "audio_test_support.h"
#include "base/recording_notifier.h"
#include "support/temp_dir.h"

namespace {

using audiotest::CollectingSink;

class Mp3Decode : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"sox", "lame", "mpg123"})
            if (!audiotest::haveTool(tool))
                GTEST_SKIP() << tool << " is not installed";
    }

    // A few seconds of two different tones (left, right) at the given rate
    // and channel count, encoded with lame's options.
    std::filesystem::path encode(const std::string& name, int rate, int channels, double seconds,
                                 const std::string& lameOptions)
    {
        const auto wav = dir_ / (name + ".wav");
        const auto mp3 = dir_ / (name + ".mp3");
        const std::string synth = channels == 2 ? "synth " + std::to_string(seconds) + " sine 440 sine 1013"
                                                : "synth " + std::to_string(seconds) + " sine 523";
        EXPECT_TRUE(audiotest::run("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels)
                                   + " -b 16 '" + wav.string() + "' " + synth + " vol 0.7 2>/dev/null"));
        EXPECT_TRUE(audiotest::run("lame --quiet " + lameOptions + " '" + wav.string() + "' '" + mp3.string() + "'"));
        return mp3;
    }

    std::vector<std::int16_t> produce(const std::filesystem::path& mp3, CollectingSink& sink)
    {
        base::RecordingNotifier notifier;
        const base::TextLookup texts;
        EXPECT_TRUE(audio::produceMp3Track(mp3, sink, {notifier, texts}, {}));
        EXPECT_TRUE(notifier.messages().empty());
        return sink.samples();
    }

    testsupport::TempDir dir_;
};

// 44,100 Hz stereo: the blocks are mpg123's samples, then silence to the
// end of the track-end block.
TEST_F(Mp3Decode, StereoAt44100MatchesMpg123SampleForSample)
{
    struct Case {
        const char* name;
        const char* lame;
    };
    for (const Case& c : {Case{"cbr128", "-b 128"}, Case{"vbr_xing", "-V 4"}, Case{"no_info_frame", "-b 192 -t"},
                          Case{"layer3_320", "-b 320"}}) {
        SCOPED_TRACE(c.name);
        const auto mp3 = encode(c.name, 44100, 2, 3.3, c.lame);
        const auto reference = audiotest::mpg123Decode(mp3, dir_.path());
        ASSERT_TRUE(reference);
        ASSERT_GT(reference->size(), 44100u * 2 * 3);

        CollectingSink sink;
        const auto got = produce(mp3, sink);
        const std::size_t seconds = reference->size() / (44100 * 2);
        EXPECT_EQ(sink.count(audio::BLOCK_DATA), static_cast<int>(seconds));
        EXPECT_EQ(sink.count(audio::BLOCK_TRACK_END), 1);
        ASSERT_EQ(got.size(), (seconds + 1) * 44100 * 2);
        ASSERT_TRUE(std::equal(reference->begin(), reference->end(), got.begin()))
            << "first difference at value "
            << std::mismatch(reference->begin(), reference->end(), got.begin()).first - reference->begin();
        EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(reference->size()), got.end(),
                                [](std::int16_t s) { return s == 0; }));

        // The inspector counts the same frames.
        const auto info = audio::GetMp3Info(mp3, base::TextLookup());
        ASSERT_TRUE(info.ok()) << info.message;
        EXPECT_EQ(info.info.audioBytes, reference->size() * 2);
        EXPECT_EQ(info.info.byteLength, (seconds + 1) * 176400);
    }
}

TEST_F(Mp3Decode, MonoIsWidenedToBothChannels)
{
    const auto mp3 = encode("mono", 44100, 1, 2.5, "-b 96 -m m");
    const auto reference = audiotest::mpg123Decode(mp3, dir_.path());
    ASSERT_TRUE(reference);
    CollectingSink sink;
    const auto got = produce(mp3, sink);
    ASSERT_GE(got.size(), reference->size() * 2);
    for (std::size_t i = 0; i < reference->size(); ++i) {
        ASSERT_EQ(got[2 * i], (*reference)[i]) << i;
        ASSERT_EQ(got[2 * i + 1], (*reference)[i]) << i;
    }
    const auto info = audio::GetMp3Info(mp3, base::TextLookup());
    ASSERT_TRUE(info.ok());
    EXPECT_FALSE(info.info.stereo);
}

// Other rates are resampled to 44,100 Hz: every full second of source audio
// becomes one full block, and the tone stays where it was.
TEST_F(Mp3Decode, OtherRatesAreResampled)
{
    for (int rate : {22050, 48000, 32000}) {
        SCOPED_TRACE(rate);
        const auto mp3 = encode("rate" + std::to_string(rate), rate, 2, 2.5,
                                "-b 64 --resample " + std::to_string(rate / 1000.0).substr(0, 5));
        const auto reference = audiotest::mpg123Decode(mp3, dir_.path());
        ASSERT_TRUE(reference);
        CollectingSink sink;
        const auto got = produce(mp3, sink);
        const std::size_t sourceFrames = reference->size() / 2;
        const std::size_t seconds = reference->size() / (static_cast<std::size_t>(rate) * 2);
        // A second that is exactly full waits for the next frame, so the
        // whole seconds are data blocks unless the stream ends on one.
        EXPECT_EQ(sink.count(audio::BLOCK_DATA), static_cast<int>(seconds));
        EXPECT_EQ(sink.count(audio::BLOCK_TRACK_END), 1);
        // The audio ends where the source's audio ends, converted to 44,100 Hz.
        const std::size_t expectedFrames = static_cast<std::size_t>(sourceFrames * 44100.0 / rate);
        std::size_t lastNonZero = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != 0)
                lastNonZero = i / 2;
        EXPECT_NEAR(static_cast<double>(lastNonZero), static_cast<double>(expectedFrames), 44100 * 0.05);
        // Resampled samples follow the source: compare at an instant where
        // input and output samples coincide (every 441/… frames for 22,050).
        if (rate == 22050) {
            for (std::size_t f = 4410; f < 44100; f += 2 * 441)
                EXPECT_EQ(got[2 * f], (*reference)[2 * (f / 2)]) << f;
        }
    }
}

// The decoder itself, at the stream's own rate and channel count, for
// MPEG-1, MPEG-2 and MPEG-2.5 streams.
TEST_F(Mp3Decode, DecoderOutputMatchesMpg123AtEveryVersion)
{
    struct Case {
        int rate;
        int channels;
    };
    for (const Case c : {Case{48000, 2}, Case{32000, 1}, Case{22050, 2}, Case{16000, 1}, Case{11025, 2},
                         Case{8000, 1}}) {
        SCOPED_TRACE(c.rate);
        const auto mp3 = encode("v" + std::to_string(c.rate), c.rate, c.channels, 1.5,
                                "-b 32 --resample " + std::to_string(c.rate / 1000.0).substr(0, 6));
        const auto reference = audiotest::mpg123Decode(mp3, dir_.path());
        ASSERT_TRUE(reference);
        audio::Mp3DecodeStream stream;
        ASSERT_EQ(stream.open(mp3, audio::Mp3StreamReader::kDefaultWatchdog), audio::Mp3DecodeStream::Status::Ok);
        EXPECT_EQ(stream.info().sampleRate, c.rate);
        EXPECT_EQ(stream.info().channels, c.channels);
        std::vector<std::int16_t> pcm;
        while (stream.decodeNext(pcm) == audio::Mp3DecodeStream::Step::Decoded) {
        }
        ASSERT_EQ(pcm.size(), reference->size());
        EXPECT_TRUE(pcm == *reference);
    }
}

// Garbage inside a stream (false syncs, whole frames of another format, a
// header of the stream's own format that no frame follows) is skipped by the
// decoder as by the inspector: the track is the clean file's audio, sample
// for sample, and libmpg123 writes nothing to the terminal.
TEST_F(Mp3Decode, GarbageInsideTheStreamIsSkipped)
{
    const auto clean = encode("clean", 44100, 2, 3.3, "-b 128");
    const auto reference = audiotest::mpg123Decode(clean, dir_.path());
    ASSERT_TRUE(reference);
    const std::string bytes = testsupport::readFile(clean);
    const auto starts = testsupport::mpeg1Layer3FrameStarts(bytes);
    ASSERT_GT(starts.size(), 100u);
    const audiotest::FrameSpec mpeg2{2, 1, 8, 0, 0, 0};
    const std::string junk = audiotest::garbage(3000) + audiotest::repeat(audiotest::silentFrame(mpeg2), 3)
        + audiotest::frameHeader({}) + audiotest::garbage(700);
    const auto dirty = dir_ / "dirty.mp3";
    testsupport::writeFile(dirty, bytes.substr(0, starts[40]) + junk + bytes.substr(starts[40], starts[80] - starts[40])
                                      + junk + bytes.substr(starts[80]));

    testing::internal::CaptureStderr();
    CollectingSink sink;
    const auto got = produce(dirty, sink);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_GE(got.size(), reference->size());
    EXPECT_TRUE(std::equal(reference->begin(), reference->end(), got.begin()))
        << "first difference at value "
        << std::mismatch(reference->begin(), reference->end(), got.begin()).first - reference->begin();
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(reference->size()), got.end(),
                            [](std::int16_t v) { return v == 0; }));
    const auto info = audio::GetMp3Info(dirty, base::TextLookup());
    ASSERT_TRUE(info.ok()) << info.message;
    EXPECT_EQ(info.info.audioBytes, reference->size() * 2);
}

TEST_F(Mp3Decode, TagsAreReadAsUtf8AndTheLeadingTagIsSkipped)
{
    const auto wav = dir_ / "t.wav";
    ASSERT_TRUE(audiotest::run("sox -n -r 44100 -c 2 -b 16 '" + wav.string() + "' synth 1.2 sine 440 2>/dev/null"));
    struct Case {
        const char* name;
        const char* options;
    };
    for (const Case& c : {Case{"v2", "--id3v2-only"}, Case{"v1", "--id3v1-only"}, Case{"both", "--add-id3v2"}}) {
        SCOPED_TRACE(c.name);
        const auto mp3 = dir_ / (std::string(c.name) + ".mp3");
        ASSERT_TRUE(audiotest::run(std::string("lame --quiet -b 128 ") + c.options
                                   + " --tt 'Gr\xC3\xBC\xC3\x9F" "e' --ta 'The Artist' --tl 'An Album' '"
                                   + wav.string() + "' '" + mp3.string() + "'"));
        const auto tags = audio::readMp3Tags(mp3);
        // ID3v1 holds Latin-1, ID3v2 UTF-16 or Latin-1: UTF-8 here either way.
        EXPECT_EQ(tags.title, "Gr\xC3\xBC\xC3\x9F" "e");
        EXPECT_EQ(tags.artist, "The Artist");
        EXPECT_EQ(tags.album, "An Album");
        EXPECT_EQ(tags.id3v2Size > 0, std::string(c.name) != "v1");

        const auto reference = audiotest::mpg123Decode(mp3, dir_.path());
        ASSERT_TRUE(reference);
        CollectingSink sink;
        const auto got = produce(mp3, sink);
        ASSERT_GE(got.size(), reference->size());
        EXPECT_TRUE(std::equal(reference->begin(), reference->end(), got.begin()));
        const auto info = audio::GetMp3Info(mp3, base::TextLookup());
        ASSERT_TRUE(info.ok());
        EXPECT_EQ(info.info.title, tags.title);
        EXPECT_EQ(info.info.artist, "The Artist");
    }
}

} // namespace
