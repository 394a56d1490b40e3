#include "audio/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<std::int16_t> ramp(long frames, int channels, int start, int step)
{
    std::vector<std::int16_t> v(static_cast<std::size_t>(frames * channels));
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[static_cast<std::size_t>(i * channels + c)] = static_cast<std::int16_t>(start + step * i + c * 1000);
    return v;
}

TEST(Resampler, OneSecondGivesExactly44100FramesForTheCommonRates)
{
    for (int rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 48000}) {
        SCOPED_TRACE(rate);
        audio::Resampler r;
        const double factor = 44100.0 / rate;
        ASSERT_TRUE(r.Initialise(factor, 2, 1.0));
        std::vector<std::int16_t> in(static_cast<std::size_t>(rate) * 2, 100);
        std::vector<std::int16_t> out(44100 * 2);
        for (int call = 0; call < 3; ++call) {
            long frames = rate;
            const long outFrames = static_cast<long>(std::trunc(frames * factor));
            EXPECT_EQ(outFrames, 44100);
            EXPECT_EQ(r.Convert(frames, outFrames, in, out), 44100);
            EXPECT_EQ(frames, rate);
        }
    }
}

TEST(Resampler, StepSizes)
{
    audio::Resampler r;
    ASSERT_TRUE(r.Initialise(2.0, 2, 1.0));
    EXPECT_EQ(r.step(), 16384u);
    ASSERT_TRUE(r.Initialise(44100.0 / 48000.0, 2, 1.0));
    EXPECT_EQ(r.step(), 35666u);
}

TEST(Resampler, FactorTwoKeepsInputSamplesAndRoundsTheMeansBetween)
{
    audio::Resampler r;
    ASSERT_TRUE(r.Initialise(2.0, 1, 1.0));
    const std::vector<std::int16_t> in = {0, 3, -3, -4, 100, 101, 32767, -32768, 7, 8};
    std::vector<std::int16_t> out(18);
    long frames = static_cast<long>(in.size());
    ASSERT_EQ(r.Convert(frames, 18, in, out), 18);
    for (std::size_t i = 0; i + 1 < in.size(); ++i) {
        EXPECT_EQ(out[2 * i], in[i]) << i;
        const int mean = static_cast<int>(std::floor((in[i] + in[i + 1]) / 2.0 + 0.5));
        EXPECT_EQ(out[2 * i + 1], mean) << i;
    }
}

TEST(Resampler, FullScaleInputStaysInRange)
{
    audio::Resampler r;
    ASSERT_TRUE(r.Initialise(44100.0 / 32000.0, 2, 1.0));
    std::vector<std::int16_t> in(32000 * 2);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = (i / 2) % 2 ? 32767 : -32768;
    std::vector<std::int16_t> out(44100 * 2);
    long frames = 32000;
    ASSERT_EQ(r.Convert(frames, 44100, in, out), 44100);
    int lo = 0, hi = 0;
    for (auto s : out) {
        lo = std::min<int>(lo, s);
        hi = std::max<int>(hi, s);
    }
    EXPECT_EQ(lo, -32768);
    EXPECT_EQ(hi, 32767);
}

// Pieces converted one after the other give the same samples as one long
// conversion, apart from the last output of each piece, whose right-hand
// neighbour lies in the next piece.
TEST(Resampler, ConsecutivePiecesJoinWithoutAGap)
{
    const int rate = 22050;
    const double factor = 44100.0 / rate;
    const auto in = ramp(rate * 3, 2, -9000, 3);

    audio::Resampler whole;
    ASSERT_TRUE(whole.Initialise(factor, 2, 1.0));
    std::vector<std::int16_t> expected(44100 * 3 * 2);
    long frames = rate * 3;
    ASSERT_EQ(whole.Convert(frames, 44100 * 3, in, expected), 44100 * 3);

    audio::Resampler pieces;
    ASSERT_TRUE(pieces.Initialise(factor, 2, 1.0));
    std::vector<std::int16_t> got(44100 * 3 * 2);
    for (int s = 0; s < 3; ++s) {
        long n = rate;
        ASSERT_EQ(pieces.Convert(n, 44100, std::span(in).subspan(static_cast<std::size_t>(s) * rate * 2, rate * 2),
                                 std::span(got).subspan(static_cast<std::size_t>(s) * 44100 * 2, 44100 * 2)),
                  44100);
    }
    int differing = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != expected[i]) {
            ++differing;
            EXPECT_LE(std::abs(got[i] - expected[i]), 3) << i;
        }
    }
    EXPECT_LE(differing, 2 * 2 * 3); // at most the last frame of each piece, both channels
    // The first output starts at the first input sample, after silent history.
    EXPECT_EQ(got[0], in[0]);
    EXPECT_EQ(got[1], in[1]);
    // The second piece starts with its own first sample.
    EXPECT_EQ(got[44100 * 2], in[static_cast<std::size_t>(rate) * 2]);
}

TEST(Resampler, ChannelsAreInterpolatedSeparately)
{
    audio::Resampler r;
    ASSERT_TRUE(r.Initialise(44100.0 / 48000.0, 2, 1.0));
    std::vector<std::int16_t> in(48000 * 2);
    for (std::size_t i = 0; i < in.size(); i += 2) {
        in[i] = 20000;
        in[i + 1] = -20000;
    }
    std::vector<std::int16_t> out(44100 * 2);
    long frames = 48000;
    ASSERT_EQ(r.Convert(frames, 44100, in, out), 44100);
    for (std::size_t i = 0; i < out.size(); i += 2) {
        ASSERT_EQ(out[i], 20000) << i;
        ASSERT_EQ(out[i + 1], -20000) << i;
    }
}

TEST(Resampler, RefusesUnusableSettingsAndShortBuffers)
{
    audio::Resampler r;
    EXPECT_FALSE(r.Initialise(0.0, 2, 1.0));
    EXPECT_FALSE(r.Initialise(2.0, 0, 1.0));
    std::vector<std::int16_t> in(10), out(10);
    long frames = 5;
    EXPECT_EQ(r.Convert(frames, 5, in, out), -1); // not initialised
    ASSERT_TRUE(r.Initialise(2.0, 2, 1.0));
    frames = 5;
    EXPECT_EQ(r.Convert(frames, 10, in, out), -1); // 10 frames do not fit 10 values
    frames = 0;
    EXPECT_EQ(r.Convert(frames, 4, in, out), 0);
}

} // namespace
