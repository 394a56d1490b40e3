#include "layout/capacity_gauge.h"

#include <algorithm>
#include <cmath>

namespace layout {

GaugeExtents gaugeExtents(std::uint64_t seconds)
{
    seconds = std::min(seconds, kGaugeInputLimitSeconds);
    const double scale = static_cast<double>(kGaugeScaleSeconds);
    GaugeExtents e;
    if (seconds <= kGaugeGreenSeconds) {
        e.greenEnd = static_cast<double>(seconds) / scale;
        e.redEnd = e.greenEnd;
        return e;
    }
    e.greenEnd = static_cast<double>(kGaugeGreenSeconds) / scale;
    e.redEnd = static_cast<double>(std::min(seconds, kGaugeScaleSeconds)) / scale;
    return e;
}

int gaugePixel(double fraction, int width)
{
    return static_cast<int>(std::lround(fraction * width));
}

} // namespace layout
