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

// Feeds the input in pieces of `piece` frames (one call each), then flushes;
// returns every output frame.
std::vector<std::int16_t> convertInPieces(audio::Resampler& r, const std::vector<std::int16_t>& in, long piece)
{
    const int c = r.channels();
    const long frames = static_cast<long>(in.size()) / c;
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> room(static_cast<std::size_t>(std::ceil((piece + 4096) * r.factor()) + 1) * c);
    for (long at = 0; at < frames; at += piece) {
        long n = std::min(piece, frames - at);
        const long made = r.Convert(n, static_cast<long>(room.size()) / c,
                                    std::span(in).subspan(static_cast<std::size_t>(at * c)), room);
        EXPECT_EQ(n, std::min(piece, frames - at)); // the room was large enough to take it all
        out.insert(out.end(), room.begin(), room.begin() + made * c);
    }
    const long flushed = r.Flush(static_cast<long>(room.size()) / c, room);
    out.insert(out.end(), room.begin(), room.begin() + flushed * c);
    return out;
}

int roundedMean(int a, int b)
{
    return static_cast<int>(std::floor((a + b) / 2.0 + 0.5));
}

TEST(Resampler, StepSizes)
{
    audio::Resampler r;
    ASSERT_TRUE(r.Initialise(2.0, 2, 1.0));
    EXPECT_EQ(r.step(), 16384u);
    ASSERT_TRUE(r.Initialise(44100.0 / 48000.0, 2, 1.0));
    EXPECT_EQ(r.step(), 35666u);
}

// Every other output is an input sample, the ones between are the rounded
// means of their neighbours; the last input sample, having no right-hand
// neighbour, stands for it when the stream is flushed.
TEST(Resampler, FactorTwoKeepsInputSamplesAndRoundsTheMeansBetween)
{
    audio::Resampler r;
    ASSERT_TRUE(r.Initialise(2.0, 1, 1.0));
    const std::vector<std::int16_t> in = {0, 3, -3, -4, 100, 101, 32767, -32768, 7, 8};
    std::vector<std::int16_t> out(40);
    long frames = static_cast<long>(in.size());
    ASSERT_EQ(r.Convert(frames, 40, in, out), 18); // up to the mean before the last sample
    EXPECT_EQ(frames, 10);
    ASSERT_EQ(r.Flush(22, std::span(out).subspan(18)), 2);
    EXPECT_EQ(r.Flush(40, out), 0);
    for (std::size_t i = 0; i + 1 < in.size(); ++i) {
        EXPECT_EQ(out[2 * i], in[i]) << i;
        EXPECT_EQ(out[2 * i + 1], roundedMean(in[i], in[i + 1])) << i;
    }
    EXPECT_EQ(out[18], 8);
    EXPECT_EQ(out[19], 8);
}

// One-second pieces at 22,050 Hz: the output between the last sample of a
// piece and the first of the next is their rounded mean, and the stream is
// exactly twice as long as its input.
TEST(Resampler, FactorTwoJoinsPiecesExactly)
{
    const long rate = 22050;
    const auto in = ramp(rate * 3 + 100, 2, -30000, 1);
    audio::Resampler r;
    ASSERT_TRUE(r.Initialise(2.0, 2, 1.0));
    const auto out = convertInPieces(r, in, rate);
    const std::size_t frames = in.size() / 2;
    ASSERT_EQ(out.size(), 2 * in.size());
    for (std::size_t k = 0; k < frames; ++k) {
        for (std::size_t c = 0; c < 2; ++c) {
            const int sample = in[2 * k + c];
            const int next = k + 1 < frames ? in[2 * (k + 1) + c] : sample;
            ASSERT_EQ(out[2 * (2 * k) + c], sample) << k;
            ASSERT_EQ(out[2 * (2 * k + 1) + c], roundedMean(sample, next)) << k;
        }
    }
}

// Pieces of any size give the same stream as one call with all the input,
// and no input is left behind: the outputs run up to the end of the input.
TEST(Resampler, PiecesGiveTheSameStreamAsOneCall)
{
    for (long rate : {8000L, 12000L, 32000L, 48000L, 96000L}) {
        SCOPED_TRACE(rate);
        const double factor = 44100.0 / static_cast<double>(rate);
        const long frames = rate * 3 + 37;
        const auto in = ramp(frames, 2, -20000, 5);
        audio::Resampler whole;
        ASSERT_TRUE(whole.Initialise(factor, 2, 1.0));
        const auto expected = convertInPieces(whole, in, frames);
        for (long piece : {rate, 1000L, 4095L}) {
            audio::Resampler pieces;
            ASSERT_TRUE(pieces.Initialise(factor, 2, 1.0));
            EXPECT_TRUE(convertInPieces(pieces, in, piece) == expected) << piece;
        }
        // Output j lies at input time j × step / 32,768: every one before
        // the end of the input is made.
        const std::uint64_t step = whole.step();
        const std::uint64_t outputs = (static_cast<std::uint64_t>(frames) * 32768 + step - 1) / step;
        EXPECT_EQ(expected.size(), outputs * 2);
        EXPECT_NEAR(static_cast<double>(outputs), frames * factor, frames * factor * 1e-4);
    }
}

// A constant input stays constant to the last output, flushed ones included,
// and the channels never mix.
TEST(Resampler, ChannelsAreInterpolatedSeparately)
{
    audio::Resampler r;
    ASSERT_TRUE(r.Initialise(44100.0 / 48000.0, 2, 1.0));
    std::vector<std::int16_t> in(48000 * 2);
    for (std::size_t i = 0; i < in.size(); i += 2) {
        in[i] = 20000;
        in[i + 1] = -20000;
    }
    const auto out = convertInPieces(r, in, 48000);
    EXPECT_EQ(out.size(), 44100u * 2);
    for (std::size_t i = 0; i < out.size(); i += 2) {
        ASSERT_EQ(out[i], 20000) << i;
        ASSERT_EQ(out[i + 1], -20000) << i;
    }
}

TEST(Resampler, FullScaleInputStaysInRange)
{
    audio::Resampler r;
    ASSERT_TRUE(r.Initialise(44100.0 / 32000.0, 2, 1.0));
    std::vector<std::int16_t> in(32000 * 2);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = (i / 2) % 2 ? 32767 : -32768;
    const auto out = convertInPieces(r, in, 32000);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32768);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
}

// The output room limits a call; what was not made yet comes with the next.
TEST(Resampler, ASmallOutputRoomOnlyDelaysTheOutputs)
{
    const long frames = 10000; // more than a window
    const auto in = ramp(frames, 1, -30000, 6);
    audio::Resampler reference;
    ASSERT_TRUE(reference.Initialise(2.0, 1, 1.0));
    const auto expected = convertInPieces(reference, in, frames);

    audio::Resampler r;
    ASSERT_TRUE(r.Initialise(2.0, 1, 1.0));
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> room(500);
    long taken = frames;
    long made = r.Convert(taken, 500, in, room);
    EXPECT_EQ(made, 500);
    EXPECT_LT(taken, frames);
    out.insert(out.end(), room.begin(), room.begin() + made);
    long offset = taken;
    while (offset < frames || made == 500) {
        taken = frames - offset;
        made = r.Convert(taken, 500, std::span(in).subspan(static_cast<std::size_t>(offset)), room);
        out.insert(out.end(), room.begin(), room.begin() + made);
        offset += taken;
    }
    while ((made = r.Flush(500, room)) > 0)
        out.insert(out.end(), room.begin(), room.begin() + made);
    EXPECT_TRUE(out == expected);
}

TEST(Resampler, RefusesUnusableSettingsAndShortBuffers)
{
    audio::Resampler r;
    EXPECT_FALSE(r.Initialise(0.0, 2, 1.0));
    EXPECT_FALSE(r.Initialise(2.0, 0, 1.0));
    EXPECT_TRUE(audio::Resampler::canConvert(0.01));
    EXPECT_TRUE(audio::Resampler::canConvert(1000.0));
    EXPECT_FALSE(audio::Resampler::canConvert(0.0099));
    EXPECT_FALSE(audio::Resampler::canConvert(1000.1));
    EXPECT_FALSE(r.Initialise(1000.1, 2, 1.0));
    std::vector<std::int16_t> in(10), out(10);
    long frames = 5;
    EXPECT_EQ(r.Convert(frames, 5, in, out), -1); // not initialised
    EXPECT_EQ(r.Flush(5, out), -1);
    ASSERT_TRUE(r.Initialise(2.0, 2, 1.0));
    EXPECT_EQ(r.Flush(5, out), 0); // nothing was supplied
    frames = 5;
    EXPECT_EQ(r.Convert(frames, 10, in, out), -1); // 10 frames do not fit 10 values
    frames = 0;
    EXPECT_EQ(r.Convert(frames, 4, in, out), 0);
}

} // namespace
