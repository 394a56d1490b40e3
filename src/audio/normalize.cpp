#include "audio/normalize.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace audio {

PeakDecision decidePeak(int smallest, int largest, const NormalizeSettings& settings)
{
    const int peak16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(std::max(std::abs(smallest), largest)));
    PeakDecision d;
    d.peak = (peak16 == 0 || peak16 == -32768) ? 32767 : peak16;
    const int low = settings.minRatio * 32767 / 100;
    const int high = settings.maxRatio * 32767 / 100;
    d.leaveUnscaled = !((peak16 < low || peak16 > high) && settings.advance);
    return d;
}

void PeakTracker::scan(std::span<const std::int16_t> samples)
{
    std::int16_t lo = static_cast<std::int16_t>(smallest);
    std::int16_t hi = static_cast<std::int16_t>(largest);
    for (std::int16_t s : samples) {
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    smallest = lo;
    largest = hi;
}

double normalizeGain(int normalizeRatio, int peak)
{
    return (normalizeRatio / 100.0 * 32767.0) / static_cast<double>(peak == 0 ? 32767 : peak);
}

TrackGain trackGain(const NormalizeSettings& settings, int peak, bool leaveUnscaled)
{
    TrackGain g;
    g.apply = settings.normalize && !leaveUnscaled;
    g.gain = normalizeGain(settings.normalizeRatio, peak);
    return g;
}

void applyGain(std::span<std::int16_t> samples, double gain)
{
    for (std::int16_t& s : samples) {
        const double v = std::trunc(s * gain + 0.5);
        s = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
}

} // namespace audio
