#include "audio/tpdf_dither.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

constexpr double kFullScale = 32768.0;
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;

// SplitMix64: one step of the generator and the mixing of a seed.
std::uint64_t splitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

std::uint64_t TpdfDither::next()
{
    return splitMix(state_);
}

void TpdfDither::reduce(std::span<const float> in, std::span<std::int16_t> out)
{
    const std::size_t n = std::min(in.size(), out.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The two halves of one draw are the two uniform values.
        const std::uint64_t r = next();
        const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(r));
        const auto high = static_cast<std::int32_t>(static_cast<std::uint32_t>(r >> 32));
        const double noise = (static_cast<double>(low) + static_cast<double>(high)) * kTwoToMinus32;
        // Floating-point sources may hold anything: beyond full scale is
        // clipped, never wrapped, and a NaN is silence.
        const double sample = std::isnan(in[i]) ? 0.0 : static_cast<double>(in[i]);
        const double value = std::floor(sample * kFullScale + noise + 0.5);
        out[i] = static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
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
