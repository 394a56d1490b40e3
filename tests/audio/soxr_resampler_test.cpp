#include "audio/soxr_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "audio/block_emitter.h"
#include "audio_test_support.h"

namespace {

using audio::ResamplerKind;
using audio::SoxrResampler;

// A stereo sine of the given peak (0..1 of full scale) at a rate, with the
// right channel a quarter period behind the left.
std::vector<std::int16_t> sine(double rate, double frequency, double peak, std::size_t frames)
{
    std::vector<std::int16_t> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = 2 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        out[2 * i] = static_cast<std::int16_t>(std::lround(peak * 32767 * std::sin(t)));
        out[2 * i + 1] = static_cast<std::int16_t>(std::lround(peak * 32767 * std::cos(t)));
    }
    return out;
}

// The RMS of the difference from the ideal 44,100 Hz sine, in dB of full
// scale, over frames [from, to).
double residualDb(const std::vector<std::int16_t>& out, double frequency, double peak, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double t = 2 * std::numbers::pi * frequency * static_cast<double>(i) / 44100.0;
        const double l = out[2 * i] - peak * 32767 * std::sin(t);
        const double r = out[2 * i + 1] - peak * 32767 * std::cos(t);
        sum += l * l + r * r;
    }
    return 20 * std::log10(std::sqrt(sum / (2.0 * static_cast<double>(to - from))) / 32768.0);
}

// 48 kHz through the burn's block production: one-second pieces, the last
// one partial, flushed at the track's end. The converted tone lies below
// -80 dB of residual after the dither everywhere but at the track's two
// ends, also across the joins of the pieces, and the track has its length.
TEST(SoxrResampler, A48kHzToneThroughTheBlockEmitterIsCleanAcrossPieceJoins)
{
    const std::size_t frames = 48000 * 2 + 24000;
    const std::vector<std::int16_t> source = sine(48000, 1000, 0.5, frames);
    audiotest::CollectingSink sink;
    audio::BlockEmitter emitter(sink, {}, std::chrono::milliseconds(1), ResamplerKind::Soxr);
    ASSERT_TRUE(emitter.init(48000, 2));
    const std::span<const std::int16_t> all(source);
    ASSERT_TRUE(emitter.emitData(all.subspan(0, 96000)));
    ASSERT_TRUE(emitter.emitData(all.subspan(96000, 96000)));
    ASSERT_TRUE(emitter.emitTrackEnd(all.subspan(192000)));
    ASSERT_EQ(sink.count(audio::BLOCK_TRACK_END), 1);

    const std::vector<std::int16_t> out = sink.samples();
    const std::size_t converted = frames * 44100 / 48000;  // 110,250
    ASSERT_GE(out.size() / 2, converted);
    EXPECT_LT(residualDb(out, 1000, 0.5, 200, converted - 200), -80.0);
    // Around the joins of the pieces (at 1 s and 2 s) in particular.
    EXPECT_LT(residualDb(out, 1000, 0.5, 44100 - 500, 44100 + 500), -80.0);
    EXPECT_LT(residualDb(out, 1000, 0.5, 88200 - 500, 88200 + 500), -80.0);
    // What follows the flushed audio is the block's silence.
    EXPECT_EQ(out[2 * (converted + 50)], 0);
}

// The converter does not care how the stream is cut: pieces of any size give
// the samples that one call gives.
TEST(SoxrResampler, PiecesOfAnySizeGiveTheSameStreamAsOneCall)
{
    const std::vector<std::int16_t> source = sine(22050, 440, 0.8, 22050);
    SoxrResampler whole;
    ASSERT_TRUE(whole.init(22050, 7));
    std::vector<std::int16_t> expected;
    ASSERT_TRUE(whole.convert(source, expected));
    ASSERT_TRUE(whole.finish(expected));

    SoxrResampler pieces;
    ASSERT_TRUE(pieces.init(22050, 7));
    std::vector<std::int16_t> got;
    std::size_t at = 0;
    for (std::size_t size : {1u, 333u, 4096u, 7u, 10000u}) {
        const std::size_t n = std::min(size * 2, source.size() - at);
        ASSERT_TRUE(pieces.convert(std::span(source).subspan(at, n), got));
        at += n;
    }
    ASSERT_TRUE(pieces.convert(std::span(source).subspan(at), got));
    ASSERT_TRUE(pieces.finish(got));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(expected.size() / 2, 44100u);
}

TEST(SoxrResampler, NamesAndRefusals)
{
    EXPECT_EQ(audio::resamplerKindFromName("soxr"), ResamplerKind::Soxr);
    EXPECT_EQ(audio::resamplerKindFromName("SoXR"), ResamplerKind::Soxr);
    EXPECT_EQ(audio::resamplerKindFromName("linear"), ResamplerKind::Linear);
    EXPECT_EQ(audio::resamplerKindFromName("best"), ResamplerKind::Linear);
    SoxrResampler converter;
    EXPECT_FALSE(converter.init(0, 1));
    std::vector<std::int16_t> out;
    EXPECT_FALSE(converter.finish(out));
}

} // namespace
