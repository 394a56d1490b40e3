#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace audio {

// Reduces samples of more than 16 bits to 16 with triangular (TPDF) dither:
// the sum of two independent values, each uniform over ±½ LSB in steps of
// 1/65,536 LSB, is added before rounding, so the error has a mean of 0,
// stays within 1 LSB of the plain rounded value and does not follow the
// signal. The noise comes from a
// seeded generator: the same seed gives the same bytes, so a track reduced
// twice (the peak scan and the burn, or two burns) comes out identical.
class TpdfDither {
public:
    explicit TpdfDither(std::uint64_t seed) : state_(seed) {}

    // in holds samples with full scale at ±1.0 (libsndfile's float form);
    // out receives them as 16-bit values, saturated to -32,768 … 32,767.
    // Both spans have the same size.
    void reduce(std::span<const float> in, std::span<std::int16_t> out);

    // The seed of a track: a hash of its path and its length in frames.
    static std::uint64_t seedFor(std::string_view path, std::uint64_t frames);

private:
    static constexpr std::size_t kBatch = 512;
    // The noise of the next samples. Each draw serves two samples, and the
    // noise of a sample does not depend on how the samples were split into
    // calls.
    void fillNoise(std::span<double> noise);
    std::uint64_t state_;
    std::uint32_t spare_ = 0;
    bool haveSpare_ = false;
};

} // namespace audio
