/*
 * Converts interleaved stereo int16 audio to disc::kSampleRate with libsoxr, and maps the
 * resampler setting's text to a ResamplerKind. init builds a converter that takes int16 input and
 * gives float32 output. process drains it through a fixed float buffer of kOutputFrames frames,
 * and TpdfDither reduces each batch to int16 appended to the caller's vector. convert feeds input;
 * finish passes null input so libsoxr flushes what it holds.
 */
#include "audio/soxr_resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "disc/cd_audio.h"

namespace audio {

namespace {

constexpr std::size_t kOutputFrames = 8192;

} // namespace

ResamplerKind resamplerKindFromName(std::string_view name)
{
    std::string lower(name);
    // Each char goes through unsigned char because std::tolower on a negative char is undefined;
    // "SOXR" thus also gives Soxr.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "soxr" ? ResamplerKind::Soxr : ResamplerKind::Linear;
}

std::string_view resamplerKindName(ResamplerKind kind)
{
    return kind == ResamplerKind::Soxr ? "soxr" : "linear";
}

SoxrResampler::~SoxrResampler()
{
    if (soxr_)
        soxr_delete(soxr_);
}

bool SoxrResampler::init(double inputRate, std::uint64_t ditherSeed)
{
    // init may be called again; the old converter is freed first, so a failed re-init leaves none
    // and process then returns false.
    if (soxr_) {
        soxr_delete(soxr_);
        soxr_ = nullptr;
    }
    // Written as !(x > 0) so that NaN is refused along with zero and negative rates.
    if (!(inputRate > 0))
        return false;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(inputRate, disc::kSampleRate, 2, &error, &io, &quality, &runtime);
    if (error || !soxr_) {
        if (soxr_)
            soxr_delete(soxr_);
        soxr_ = nullptr;
        return false;
    }
    // The dither restarts from the seed on each init, so the same seed and input give the same
    // output bytes.
    dither_ = TpdfDither(ditherSeed);
    floats_.assign(kOutputFrames * 2, 0.0f);
    return true;
}

bool SoxrResampler::process(const std::int16_t* input, std::size_t frames, std::vector<std::int16_t>& output)
{
    if (!soxr_)
        return false;
    for (;;) {
        std::size_t taken = 0;
        std::size_t made = 0;
        // soxr_process returns a null error on success; any error string ends the conversion.
        if (soxr_process(soxr_, input, frames, &taken, floats_.data(), kOutputFrames, &made) != nullptr)
            return false;
        const std::size_t at = output.size();
        output.resize(at + made * 2);
        // Only the made * 2 floats just produced are reduced, into exactly the space just added to
        // output.
        dither_.reduce(std::span<const float>(floats_).first(made * 2), std::span(output).subspan(at));
        // With null input (finish), there is nothing to advance.
        if (input) {
            input += taken * 2;
            frames -= taken;
        }
        // Input is taken as room allows; at the end, until nothing comes out.
        if (input ? (frames == 0 && made < kOutputFrames) : made == 0)
            return true;
    }
}

bool SoxrResampler::convert(std::span<const std::int16_t> input, std::vector<std::int16_t>& output)
{
    // Frames are size / 2; an odd trailing value is not passed on.
    return process(input.data(), input.size() / 2, output);
}

bool SoxrResampler::finish(std::vector<std::int16_t>& output)
{
    return process(nullptr, 0, output);
}

} // namespace audio
