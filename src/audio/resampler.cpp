#include "audio/resampler.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {
// Room behind the window for the sample that Flush holds after the last one.
constexpr int kGuard = 1;
} // namespace

bool Resampler::Initialise(double factor, int channels, double gain)
{
    if (!canConvert(factor) || channels < 1 || channels > 8)
        return false;
    factor_ = factor;
    channels_ = channels;
    gain_ = gain;
    firstCall_ = true;
    time_ = 0;
    step_ = static_cast<std::uint32_t>(std::trunc(static_cast<double>(kOne) / factor + 0.5));
    fill_ = kHistory;
    window_.assign(static_cast<std::size_t>((kWindowSamples + kGuard) * channels), 0);
    return true;
}

std::uint32_t Resampler::step() const
{
    return step_;
}

bool Resampler::usable(long outputFrames, std::span<std::int16_t> output) const
{
    return !window_.empty() && outputFrames >= 0
        && static_cast<std::size_t>(outputFrames) * static_cast<std::size_t>(channels_) <= output.size();
}

// Reads as much of the input from frame `from` on as the window holds;
// returns the number of frames read.
long Resampler::readInput(std::span<const std::int16_t> input, long from, long available)
{
    const long count = std::min<long>(kWindowSamples - fill_, available - from);
    std::copy_n(input.data() + from * channels_, count * channels_, window_.data() + fill_ * channels_);
    fill_ += static_cast<int>(count);
    return count;
}

namespace {

// Interpolates `outputs` frames from time t on. n and the weights are
// computed once per output frame for all channels. value = x[n] × (32,768 −
// f) + x[n + 1] × f, rounded by adding half a unit and shifting. The weights
// are non-negative and sum to 32,768, so the result always lies in -32,768 …
// 32,767 and needs no saturation: (32,767 × 32,768 + 16,384) >> 15 = 32,767
// and (−32,768 × 32,768 + 16,384) >> 15 = −32,768.
template <int Channels>
void interpolateFrames(const std::int16_t* x, int channels, std::uint32_t t, std::uint32_t dt, long outputs,
                       std::int16_t* out)
{
    const int c = Channels > 0 ? Channels : channels;
    for (long i = 0; i < outputs; ++i) {
        const std::uint32_t n = t >> Resampler::kFractionBits;
        const std::int32_t f = static_cast<std::int32_t>(t & (Resampler::kOne - 1));
        const std::int32_t g = static_cast<std::int32_t>(Resampler::kOne) - f;
        const std::int16_t* p = x + static_cast<std::size_t>(n) * c;
        for (int ch = 0; ch < c; ++ch) {
            const std::int32_t value = p[ch] * g + p[ch + c] * f;
            const std::int32_t r = (value + (1 << (Resampler::kFractionBits - 1))) >> Resampler::kFractionBits;
            out[i * c + ch] = static_cast<std::int16_t>(r);
        }
        t += dt;
    }
}

} // namespace

// Writes the outputs whose time lies before `end` (window positions in fixed
// point), at most maxOutputs, then drops the samples no longer needed.
long Resampler::produce(std::uint64_t end, long maxOutputs, std::int16_t* out)
{
    long outputs = 0;
    if (time_ < end) {
        const std::uint64_t due = (end - time_ + step_ - 1) / step_;
        outputs = static_cast<long>(std::min<std::uint64_t>(due, static_cast<std::uint64_t>(maxOutputs)));
    }
    if (channels_ == 2)
        interpolateFrames<2>(window_.data(), 2, time_, step_, outputs, out);
    else if (channels_ == 1)
        interpolateFrames<1>(window_.data(), 1, time_, step_, outputs, out);
    else
        interpolateFrames<0>(window_.data(), channels_, time_, step_, outputs, out);
    time_ = static_cast<std::uint32_t>(time_ + static_cast<std::uint64_t>(outputs) * step_);
    shiftWindows();
    return outputs;
}

// Keeps kHistory samples in front of the current one (or of the next one to
// be supplied, when the time has run past the input).
void Resampler::shiftWindows()
{
    const int current = static_cast<int>(std::min<std::uint32_t>(time_ >> kFractionBits,
                                                                 static_cast<std::uint32_t>(fill_)));
    const int consumed = current - kHistory;
    if (consumed <= 0)
        return;
    const std::size_t c = static_cast<std::size_t>(channels_);
    std::copy(window_.begin() + static_cast<long>(consumed * c), window_.begin() + static_cast<long>(fill_ * c),
              window_.begin());
    fill_ -= consumed;
    time_ -= static_cast<std::uint32_t>(consumed) << kFractionBits;
}

long Resampler::Convert(long& inputFrames, long outputFrames, std::span<const std::int16_t> input,
                        std::span<std::int16_t> output)
{
    const long available = inputFrames;
    inputFrames = 0;
    if (!usable(outputFrames, output) || available < 0
        || static_cast<std::size_t>(available) * static_cast<std::size_t>(channels_) > input.size())
        return -1;
    if (firstCall_) {
        time_ = kHistory * kOne;
        firstCall_ = false;
    }
    long read = 0;
    long produced = 0;
    for (;;) {
        read += readInput(input, read, available);
        const long room = outputFrames - produced;
        // Outputs need x[n + 1]: their time lies before the last sample read.
        const std::uint64_t end = static_cast<std::uint64_t>(fill_ - 1) << kFractionBits;
        const long made = produce(end, room, output.data() + produced * channels_);
        produced += made;
        if (made == room || read == available)
            break;
    }
    inputFrames = read;
    return produced;
}

long Resampler::Flush(long outputFrames, std::span<std::int16_t> output)
{
    if (!usable(outputFrames, output))
        return -1;
    if (firstCall_)
        return 0;
    const std::size_t c = static_cast<std::size_t>(channels_);
    const auto last = window_.begin() + static_cast<long>((fill_ - 1) * c);
    std::copy_n(last, c, last + static_cast<long>(c));
    const std::uint64_t end = static_cast<std::uint64_t>(fill_) << kFractionBits;
    return produce(end, outputFrames, output.data());
}

} // namespace audio
