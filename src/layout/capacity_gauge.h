#pragma once
#include <cstdint>

namespace layout {

// The capacity gauge: its full width stands for 80 minutes. Up to 74 minutes
// the filled part is green; beyond, the first 74/80 stay green and the rest
// up to the length (at most the full width) is red.
inline constexpr std::uint64_t kGaugeScaleSeconds = 80 * 60;
inline constexpr std::uint64_t kGaugeGreenSeconds = 74 * 60;
inline constexpr std::uint64_t kGaugeInputLimitSeconds = 6400;
inline constexpr int kGaugeTickMinutes = 10;

struct GaugeExtents {
    double greenEnd = 0; // fraction of the width, 0..1
    double redEnd = 0;   // equals greenEnd when nothing is red
};

GaugeExtents gaugeExtents(std::uint64_t seconds);

// The pixel column where a fraction of a bar of the given width ends.
int gaugePixel(double fraction, int width);

} // namespace layout
