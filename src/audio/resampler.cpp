#include "audio/resampler.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {
// Room behind the window for the right-hand neighbour of the last sample.
constexpr int kGuard = 4;
} // namespace

bool Resampler::Initialise(double factor, int channels, double gain)
{
    if (!(factor >= 0.01 && factor <= 1000.0) || channels < 1 || channels > 8)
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

long Resampler::passLimit() const
{
    // Room in the output window less the history's share.
    return static_cast<long>(std::trunc(kWindowSamples * factor_)) - static_cast<long>(std::trunc(20 * factor_));
}

void Resampler::readInput(std::span<const std::int16_t> input, long from, long count)
{
    std::copy_n(input.data() + from * channels_, count * channels_, window_.data() + fill_ * channels_);
    fill_ += static_cast<int>(count);
}

void Resampler::holdTail()
{
    const std::size_t c = static_cast<std::size_t>(channels_);
    const std::size_t last = static_cast<std::size_t>(fill_ - 1) * c;
    for (std::size_t i = last + c; i < window_.size(); i += c)
        std::copy_n(window_.begin() + static_cast<long>(last), c, window_.begin() + static_cast<long>(i));
}

namespace {

// One channel group: n and the weights are computed once per output frame
// for all channels. value = x[n] × (32,768 − f) + x[n + 1] × f, rounded by
// adding half a unit and shifting. The weights are non-negative and sum to
// 32,768, so the result always lies in -32,768 … 32,767 and needs no
// saturation: (32,767 × 32,768 + 16,384) >> 15 = 32,767 and
// (−32,768 × 32,768 + 16,384) >> 15 = −32,768.
template <int Channels>
std::uint32_t interpolateFrames(const std::int16_t* x, int channels, std::uint32_t t, std::uint32_t dt,
                                long outputs, std::int16_t* out)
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
    return t;
}

} // namespace

void Resampler::interpolate(long outputs, std::int16_t* out)
{
    if (channels_ == 2)
        interpolateFrames<2>(window_.data(), 2, time_, step_, outputs, out);
    else if (channels_ == 1)
        interpolateFrames<1>(window_.data(), 1, time_, step_, outputs, out);
    else
        interpolateFrames<0>(window_.data(), channels_, time_, step_, outputs, out);
}

void Resampler::shiftWindows(long consumed)
{
    const std::size_t c = static_cast<std::size_t>(consumed) * static_cast<std::size_t>(channels_);
    std::copy(window_.begin() + static_cast<long>(c), window_.end(), window_.begin());
    // Consuming past the samples supplied so far (the held ones) cannot move
    // the next read position in front of the current sample.
    fill_ = std::max(fill_ - static_cast<int>(consumed), kHistory);
}

long Resampler::Convert(long& inputFrames, long outputFrames, std::span<const std::int16_t> input,
                        std::span<std::int16_t> output)
{
    const long available = inputFrames;
    inputFrames = 0;
    if (window_.empty() || available < 0 || outputFrames < 0
        || static_cast<std::size_t>(available) * channels_ > input.size()
        || static_cast<std::size_t>(outputFrames) * channels_ > output.size())
        return -1;
    if (available == 0)
        return 0;
    if (firstCall_) {
        time_ = kHistory * kOne;
        firstCall_ = false;
    }

    const double room = kWindowSamples * factor_ - 20 * factor_;
    const long limit = std::max(1L, passLimit());
    long read = 0;
    long produced = 0;
    while (produced < outputFrames) {
        if (read < available) {
            const long count = std::min<long>(kWindowSamples - fill_, available - read);
            readInput(input, read, count);
            read += count;
        }
        if (fill_ < kWindowSamples + kGuard)
            holdTail();
        const long owed = outputFrames - produced;
        const long outputs = static_cast<double>(owed) > room ? limit : owed;
        interpolate(outputs, output.data() + produced * channels_);
        const std::uint32_t before = time_;
        time_ += static_cast<std::uint32_t>(outputs) * step_;
        const long consumed = static_cast<long>((time_ >> kFractionBits) - (before >> kFractionBits));
        time_ -= static_cast<std::uint32_t>(consumed) << kFractionBits;
        shiftWindows(consumed);
        produced += outputs;
    }
    inputFrames = read;
    return produced;
}

} // namespace audio
