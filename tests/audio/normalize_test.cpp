/*
 * Tests the normalization rules and the peak scans that feed them. decidePeak turns a file's
 * smallest and largest samples into a peak and a leave-unscaled flag. normalizeGain and trackGain
 * turn that peak into the gain to apply, and applyGain scales 16-bit samples by adding a half,
 * truncating and saturating. The PeakScan fixture runs scanWavePeak and scanMp3Peak on real files.
 * It checks the peak, the byte count written back to done, progress messages carrying the job's
 * id, and how failures and the stop event end a scan.
 */
#include "audio/normalize.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/audio_messages.h"
#include "audio/peak_scan.h"
#include "audio_test_support.h"
#include "base/recording_notifier.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"

namespace {

struct DecisionCase {
    int smallest;
    int largest;
    audio::NormalizeSettings settings;
    int peak;
    bool leaveUnscaled;
    double gain; // with normalizeRatio from the settings
};

TEST(Normalize, DecisionsAndGains)
{
    const audio::NormalizeSettings defaults;
    audio::NormalizeSettings noAdvance;
    noAdvance.advance = false;
    // With the defaults every gain is 31,783.99 / peak, which is 97 % of 32,767; a peak from
    // 29,490 to 32,439 (90 % to 99 % of full scale) is left alone.
    const DecisionCase cases[] = {
        {-31000, 100, defaults, 31000, true, 31783.99 / 31000},  // 94.6 %: inside the band
        {-5, 20000, defaults, 20000, false, 31783.99 / 20000},   // below: scaled by about 1.589
        {0, 32767, defaults, 32767, false, 0.97},                // above: scaled to 97 %
        {0, 0, defaults, 32767, false, 0.97},                    // silence: stored as 32,767
        {-32768, 5, defaults, 32767, false, 0.97},               // -32,768 reads as 32,768 → -32,768
        {-100, 29490, defaults, 29490, true, 31783.99 / 29490},  // exactly 90 % (29,490) is inside
        {-100, 29489, defaults, 29489, false, 31783.99 / 29489}, // just below
        {0, 32439, defaults, 32439, true, 31783.99 / 32439},     // exactly 99 %
        {0, 32440, defaults, 32440, false, 31783.99 / 32440},    // just above
        {-5, 20000, noAdvance, 20000, true, 31783.99 / 20000},   // no track is scaled
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.smallest << " " << c.largest);
        const auto d = audio::decidePeak(c.smallest, c.largest, c.settings);
        EXPECT_EQ(d.peak, c.peak);
        EXPECT_EQ(d.leaveUnscaled, c.leaveUnscaled);
        // The gain is checked even where the track is left unscaled; trackGain then just does not
        // apply it.
        EXPECT_NEAR(audio::normalizeGain(c.settings.normalizeRatio, d.peak), c.gain, 1e-6);
        const auto g = audio::trackGain(c.settings, d.peak, d.leaveUnscaled);
        EXPECT_EQ(g.apply, !c.leaveUnscaled);
    }
    audio::NormalizeSettings off;
    off.normalize = false;
    // With normalize off no gain applies, even for a peak below the band.
    EXPECT_FALSE(audio::trackGain(off, 20000, false).apply);
}

TEST(Normalize, GainRoundsTowardZeroAfterAddingAHalfAndSaturates)
{
    std::vector<std::int16_t> s = {-100, 100, 0, 1, -1, 30000, -30000, 32767, -32768};
    audio::applyGain(s, 1.2);
    // -100 × 1.2 + 0.5 = -119.5 truncates to -119, -1 × 1.2 + 0.5 = -0.7 truncates to 0, and
    // 30,000 × 1.2 = 36,000 saturates to 32,767.
    EXPECT_EQ(s, (std::vector<std::int16_t>{-119, 120, 0, 1, 0, 32767, -32768, 32767, -32768}));
    std::vector<std::int16_t> t = {32767, -32768, 20000};
    audio::applyGain(t, 0.97);
    // 32,767 × 0.97 + 0.5 = 31,784.49 and -32,768 × 0.97 + 0.5 = -31,784.46 both truncate to
    // magnitude 31,784.
    EXPECT_EQ(t, (std::vector<std::int16_t>{31784, -31784, 19400}));
}

class PeakScan : public ::testing::Test {
protected:
    // Each job uses the fixture's notifier, stop event and done counter, which the scan raises by
    // the bytes it reads; 1,234 returns as lParam of the progress messages.
    audio::PeakScanJob job()
    {
        return audio::PeakScanJob{notifier, texts, stop, done, 1234, audio::NormalizeSettings{},
                                  audio::Mp3StreamReader::kDefaultWatchdog};
    }
    testsupport::TempDir dir;
    base::RecordingNotifier notifier;
    base::TextLookup texts;
    base::ManualResetEvent stop;
    std::uint64_t done = 0;
};

TEST_F(PeakScan, WaveFindsThePeakOverAllChunksAndReportsProgress)
{
    // 60 pieces of 58,800 bytes and a partial one; one loud sample near the end.
    const testsupport::WaveSpec spec{44100, 2, 16, 0};
    std::string data(58800 * 60 + 1000, '\0');
    // Offset 503 is the high byte of a little-endian sample, making it 0x6000; the negative sample
    // below has the smaller magnitude, so 24,576 is the peak and lies under the 90 % band.
    data[58800 * 60 + 503] = static_cast<char>(0x60); // 0x6000 = 24,576
    data[58800 * 3 + 7] = static_cast<char>(0xB0);    // 0xB000 = -20,480
    const std::string chunks = testsupport::chunk("fmt ", testsupport::formatBody(spec))
        + testsupport::chunk("data", data.substr(0, 100001)) + testsupport::chunk("data", data.substr(100001));
    testsupport::writeFile(dir / "p.wav", testsupport::riffFile(chunks));
    auto j = job();
    const auto d = audio::scanWavePeak(dir / "p.wav", j);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->peak, 24576);
    EXPECT_FALSE(d->leaveUnscaled);
    // done counts all 3,529,000 data bytes across both chunks.
    EXPECT_EQ(done, data.size());
    const auto progress = notifier.messagesWithId(audio::kMsgNormalizeProgress);
    ASSERT_EQ(progress.size(), 1u); // after the 50th piece
    EXPECT_EQ(progress[0].wParam, 58800 * 50);
    EXPECT_EQ(progress[0].lParam, 1234);
}

TEST_F(PeakScan, WaveFailuresAndStop)
{
    testsupport::writeWaveFile(dir / "mp3.wav", {44100, 2, 16, 100, 0x0055});
    auto j = job();
    EXPECT_FALSE(audio::scanWavePeak(dir / "mp3.wav", j));
    // A refused format also sets the stop event.
    EXPECT_TRUE(stop.isSet());
    auto errors = notifier.messagesWithId(audio::kMsgBurnFailed);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Wave file " + (dir / "mp3.wav").string()
                                  + " holds MPEG Layer III audio, which cannot be burned. Only PCM and floating-point"
                                    " wave files are supported.");

    // Stopped: no message.
    testsupport::writeWaveFile(dir / "ok.wav", {44100, 2, 16, 1000});
    // stop is still set from the failure above, so even a valid file is refused, and no second
    // message is sent.
    EXPECT_FALSE(audio::scanWavePeak(dir / "ok.wav", j));
    EXPECT_EQ(notifier.messagesWithId(audio::kMsgBurnFailed).size(), 1u);

    stop.reset();
    EXPECT_FALSE(audio::scanWavePeak(dir / "missing.wav", j));
    errors = notifier.messagesWithId(audio::kMsgBurnFailed);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].text, "Can't open file " + (dir / "missing.wav").string() + ".");
}

TEST_F(PeakScan, Mp3OfSilenceIsStoredAsFullScaleAndScaled)
{
    testsupport::writeFile(dir / "s.mp3", audiotest::repeat(audiotest::silentFrame({}), 200)); // 5.2 s
    auto j = job();
    const auto d = audio::scanMp3Peak(dir / "s.mp3", j);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->peak, 32767);
    EXPECT_FALSE(d->leaveUnscaled);
    // 200 frames × 1,152 samples × 4 bytes = 921,600 bytes, or 5.22 seconds at 176,400 bytes a
    // second.
    EXPECT_EQ(done, 200u * 1152 * 4);
    // After the 5th one-second piece, and at the end.
    EXPECT_EQ(notifier.messagesWithId(audio::kMsgNormalizeProgress).size(), 2u);
}

TEST_F(PeakScan, Mp3MatchesTheDecodedPeak)
{
    // Skips unless all three external tools are installed.
    for (const char* tool : {"sox", "lame", "mpg123"})
        if (!audiotest::haveTool(tool))
            GTEST_SKIP() << tool << " is not installed";
    const auto wav = dir / "t.wav";
    const auto mp3 = dir / "t.mp3";
    ASSERT_TRUE(audiotest::run("sox -n -r 44100 -c 2 -b 16 '" + wav.string()
                               + "' synth 2 sine 440 vol 0.5 2>/dev/null && lame --quiet -b 128 '" + wav.string()
                               + "' '" + mp3.string() + "'"));
    const auto reference = audiotest::mpg123Decode(mp3, dir.path());
    ASSERT_TRUE(reference);
    audio::PeakTracker expected;
    expected.scan(*reference);
    auto j = job();
    const auto d = audio::scanMp3Peak(mp3, j);
    ASSERT_TRUE(d);
    // PeakTracker over mpg123's decoding gives the reference extremes, and the scan must match
    // their larger magnitude exactly.
    EXPECT_EQ(d->peak, std::max(-expected.smallest, expected.largest));
    EXPECT_FALSE(d->leaveUnscaled); // about half of full scale
}

} // namespace

namespace {

TEST(Normalize, GainRuleHoldsForEveryValue)
{
    for (double gain : {0.97, 1.2, 1.589199, 3.5, 0.0001, 40000.0}) {
        SCOPED_TRACE(gain);
        // All 65,536 sample values plus three repeats, each compared with trunc(x × gain + 0.5)
        // clamped to the 16-bit range.
        std::vector<std::int16_t> all(65536 + 3); // a tail that is not a multiple of 8
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = static_cast<std::int16_t>(static_cast<int>(i % 65536) - 32768);
        std::vector<std::int16_t> scaled = all;
        audio::applyGain(scaled, gain);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const double v = std::trunc(all[i] * gain + 0.5);
            ASSERT_EQ(scaled[i], static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0))) << all[i];
        }
    }
}

} // namespace
