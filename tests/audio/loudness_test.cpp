/*
 * Tests loudness measuring and the gain derived from it. LoudnessMeter is checked on a known sine
 * and on silence. loudnessGainDb is checked against the target and the -1 dBTP ceiling. An
 * end-to-end pass measures a WAV file with measureTrack, produces it with the derived gain, and
 * has libebur128 measure the produced samples directly to confirm they land on the target.
 */
#include "audio/loudness.h"

#include <gtest/gtest.h>

#include <ebur128.h>

#include <cmath>

#include "audio/normalize.h"
#include "audio_test_support.h"
#include "support/wave_fixture.h"
#include "support/temp_dir.h"

namespace {

using audio::LoudnessMeter;

using testsupport::stereoSine;

TEST(Loudness, AStereoSineOfMinus20DbfsPeakMeasuresMinus20Lufs)
{
    LoudnessMeter meter;
    ASSERT_TRUE(meter.ok());
    // stereoSine(-20, 5) gives both channels a sine peaking at -20 dBFS; its integrated loudness
    // and true peak are both expected near -20.
    ASSERT_TRUE(meter.add(stereoSine(-20, 5)));
    const audio::LoudnessMeasure measure = meter.result();
    EXPECT_NEAR(measure.integrated, -20.0, 0.05);
    EXPECT_NEAR(measure.truePeak, -20.0, 0.1);

    LoudnessMeter silence;
    // One second of stereo zeros (44,100 frames, two values each) is expected to read at or below
    // -70 LUFS.
    silence.add(std::vector<std::int16_t>(44100 * 2, 0));
    EXPECT_LE(silence.result().integrated, -70.0);
}

TEST(Loudness, TheGainReachesTheTargetUnlessTheTruePeakWouldPassMinusOneDbtp)
{
    // Each case gives the expected gain in dB: the target minus the integrated loudness, cut so
    // that the true peak plus the gain stays at or below -1 dBTP, and 0 for silence.
    const struct {
        double integrated;
        double truePeak;
        double target;
        double gain;
    } cases[] = {
        {-20, -20, -18, 2},    // up to the target
        {-10, -1.5, -18, -8},  // down to the target
        {-25, -3, -18, 2},     // limited by the true peak: -3 + 2 = -1 dBTP
        {-80, -90, -18, 0},    // silence stays as it is
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(audio::loudnessGainDb(c.integrated, c.truePeak, c.target), c.gain);
}

// The pre-pass measures a track as the producer delivers it; with the gain
// applied, libebur128's own result on the produced audio is the target.
TEST(Loudness, ProducedAudioWithTheGainMeasuresAtTheTarget)
{
    testsupport::TempDir dir;
    const std::vector<std::int16_t> samples = stereoSine(-20, 6);
    // The samples' raw bytes become the WAV data chunk as they lie in memory.
    std::string bytes(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    testsupport::writeFile(dir / "tone.wav",
                           testsupport::riffFile(testsupport::chunk("fmt ", testsupport::formatBody({44100, 2, 16, 0})) +
                                                 testsupport::chunk("data", bytes)));
    base::ManualResetEvent stop;
    base::NullNotifier notifier;
    base::TextLookup texts;
    const audio::ProducerReports reports{notifier, texts};
    LoudnessMeter meter;
    ASSERT_TRUE(audio::measureTrack(audio::FileType::Wave, dir / "tone.wav", std::nullopt, bytes.size(), meter, stop,
                                   reports, {}));
    const audio::LoudnessMeasure measure = meter.result();
    EXPECT_NEAR(measure.integrated, -20.0, 0.1);
    const double gainDb = audio::loudnessGainDb(measure.integrated, measure.truePeak, -18);

    audio::ProducerOptions options;
    // A gain in dB becomes an amplitude factor of 10^(dB/20); for 2 dB that is about 1.259.
    options.gain = {true, std::pow(10.0, gainDb / 20)};
    audiotest::CollectingSink sink;
    ASSERT_TRUE(audio::produceTrack(audio::FileType::Wave, dir / "tone.wav", sink, reports, options));
    // Integrated mode only, for two channels at 44,100 Hz, to match the produced stereo.
    ebur128_state* state = ebur128_init(2, 44100, EBUR128_MODE_I);
    const std::vector<std::int16_t> produced = sink.samples();
    // Only the source's frame count (6 s gives 264,600) is measured, so any silence produced after
    // the source's audio does not pull the loudness down.
    ebur128_add_frames_short(state, produced.data(), samples.size() / 2);  // what a burn writes of it
    double loudness = 0;
    ebur128_loudness_global(state, &loudness);
    ebur128_destroy(&state);
    EXPECT_NEAR(loudness, -18.0, 0.1);
}

} // namespace
