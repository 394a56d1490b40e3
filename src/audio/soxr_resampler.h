#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "audio/tpdf_dither.h"

struct soxr;

namespace audio {

// Which converter brings a source that is not 44,100 Hz to the CD rate
// (setting "Resampler").
enum class ResamplerKind : std::uint8_t {
    Linear,  // "linear": the linear interpolator (Resampler)
    Soxr,    // "soxr": libsoxr's high-quality recipe, then TPDF dither to 16 bits
};

// "linear" or "soxr" (any case) to a kind; Linear for any other text.
ResamplerKind resamplerKindFromName(std::string_view name);
// The setting's value for a kind: "linear" or "soxr".
std::string_view resamplerKindName(ResamplerKind kind);

// Stereo 16-bit audio converted to 44,100 Hz by libsoxr (SOXR_HQ, one
// thread) with float output that TPDF dither reduces to 16 bits. The
// converter's state carries over from one call to the next, so the pieces of
// a stream join exactly; finish() takes out what it still holds.
class SoxrResampler {
public:
    SoxrResampler() = default;
    ~SoxrResampler();
    SoxrResampler(const SoxrResampler&) = delete;
    SoxrResampler& operator=(const SoxrResampler&) = delete;

    // False when libsoxr refuses the rate.
    bool init(double inputRate, std::uint64_t ditherSeed);
    // Converts interleaved stereo input and appends the outputs made so far.
    bool convert(std::span<const std::int16_t> input, std::vector<std::int16_t>& output);
    // At the end of the stream: appends the rest.
    bool finish(std::vector<std::int16_t>& output);

private:
    bool process(const std::int16_t* input, std::size_t frames, std::vector<std::int16_t>& output);

    soxr* soxr_ = nullptr;
    TpdfDither dither_{0};
    std::vector<float> floats_;
};

} // namespace audio
