#include "audio/tpdf_dither.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace audio {

namespace {

constexpr double kFullScale = 32768.0;
constexpr double kTwoToMinus16 = 1.0 / 65536.0;
// Samples beyond twice full scale clip like those at it; the offset keeps
// every value positive before it is truncated.
constexpr float kLimit = 2.0f;
constexpr double kOffset = 131072.0;

// SplitMix64: one step of the generator and the mixing of a seed.
std::uint64_t splitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

void TpdfDither::fillNoise(std::span<double> noise)
{
    // Each sample takes 32 bits of a draw: two 16-bit uniform values whose
    // sum less 65,535, in units of 1/65,536 LSB, lies within ±1 LSB. The
    // half of a draw left over at the end of one call serves the first
    // sample of the next.
    const auto tpdf = [](std::uint32_t r) {
        return static_cast<double>(static_cast<std::int32_t>((r & 0xFFFFu) + (r >> 16)) - 65535) * kTwoToMinus16;
    };
    std::size_t i = 0;
    if (haveSpare_ && !noise.empty()) {
        noise[i++] = tpdf(spare_);
        haveSpare_ = false;
    }
    std::uint64_t state = state_;
    for (; i + 1 < noise.size(); i += 2) {
        const std::uint64_t r = splitMix(state);
        noise[i] = tpdf(static_cast<std::uint32_t>(r));
        noise[i + 1] = tpdf(static_cast<std::uint32_t>(r >> 32));
    }
    if (i < noise.size()) {
        const std::uint64_t r = splitMix(state);
        noise[i] = tpdf(static_cast<std::uint32_t>(r));
        spare_ = static_cast<std::uint32_t>(r >> 32);
        haveSpare_ = true;
    }
    state_ = state;
}

void TpdfDither::reduce(std::span<const float> in, std::span<std::int16_t> out)
{
    const std::size_t n = std::min(in.size(), out.size());
    std::array<double, kBatch> noise;
    for (std::size_t at = 0; at < n; at += kBatch) {
        const std::size_t count = std::min(kBatch, n - at);
        fillNoise(std::span(noise).first(count));
        for (std::size_t i = 0; i < count; ++i) {
            // Floating-point sources may hold anything: beyond full scale
            // is clipped, never wrapped, and a NaN is silence.
            const float x = in[at + i];
            const float sample = x != x ? 0.0f : std::min(std::max(x, -kLimit), kLimit);
            // floor(v + 0.5) by truncating a value made positive: one
            // conversion, no call to floor().
            const auto value = static_cast<std::int32_t>(static_cast<double>(sample) * kFullScale + noise[i]
                                                         + (kOffset + 0.5))
                - static_cast<std::int32_t>(kOffset);
            out[at + i] = static_cast<std::int16_t>(std::min(std::max(value, -32768), 32767));
        }
    }
}

std::uint64_t TpdfDither::seedFor(std::string_view path, std::uint64_t frames)
{
    // FNV-1a over the path, then the length mixed in.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    std::uint64_t state = hash ^ (frames * 0x9E3779B97F4A7C15ull);
    return splitMix(state);
}

} // namespace audio
