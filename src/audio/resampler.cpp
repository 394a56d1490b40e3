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
    windows_.assign(static_cast<std::size_t>(channels), std::vector<std::int16_t>(kWindowSamples + kGuard, 0));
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
    for (int ch = 0; ch < channels_; ++ch) {
        std::int16_t* w = windows_[static_cast<std::size_t>(ch)].data() + fill_;
        const std::int16_t* in = input.data() + from * channels_ + ch;
        for (long i = 0; i < count; ++i)
            w[i] = in[i * channels_];
    }
    fill_ += static_cast<int>(count);
}

void Resampler::holdTail()
{
    for (auto& w : windows_)
        std::fill(w.begin() + fill_, w.end(), w[static_cast<std::size_t>(fill_ - 1)]);
}

void Resampler::interpolate(long outputs, std::int16_t* out)
{
    const std::uint32_t start = time_;
    const std::uint32_t dt = step_;
    const int stride = channels_;
    for (int ch = 0; ch < channels_; ++ch) {
        const std::int16_t* x = windows_[static_cast<std::size_t>(ch)].data();
        std::int16_t* o = out + ch;
        std::uint32_t t = start;
        for (long i = 0; i < outputs; ++i) {
            const std::uint32_t n = t >> kFractionBits;
            const std::int32_t f = static_cast<std::int32_t>(t & (kOne - 1));
            const std::int32_t value = x[n] * (static_cast<std::int32_t>(kOne) - f) + x[n + 1] * f;
            const std::int32_t r = (value + (1 << (kFractionBits - 1))) >> kFractionBits;
            o[i * stride] = static_cast<std::int16_t>(std::clamp(r, -32768, 32767));
            t += dt;
        }
    }
}

void Resampler::shiftWindows(long consumed)
{
    const int c = static_cast<int>(consumed);
    for (auto& w : windows_)
        std::copy(w.begin() + c, w.end(), w.begin());
    // Consuming past the samples supplied so far (the held ones) cannot move
    // the next read position in front of the current sample.
    fill_ = std::max(fill_ - c, kHistory);
}

long Resampler::Convert(long& inputFrames, long outputFrames, std::span<const std::int16_t> input,
                        std::span<std::int16_t> output)
{
    const long available = inputFrames;
    inputFrames = 0;
    if (windows_.empty() || available < 0 || outputFrames < 0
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
