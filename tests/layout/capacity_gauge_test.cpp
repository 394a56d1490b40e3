#include <gtest/gtest.h>

#include "layout/capacity_gauge.h"

namespace layout {
namespace {

TEST(CapacityGauge, GreenToSeventyFourMinutesThenRedToTheLength)
{
    struct Case {
        std::uint64_t seconds;
        double green;
        double red;
    };
    const Case cases[] = {
        {0, 0.0, 0.0},
        {40 * 60, 0.5, 0.5},
        {74 * 60, 74.0 / 80, 74.0 / 80},
        {74 * 60 + 1, 74.0 / 80, (74.0 * 60 + 1) / 4800},
        {75 * 60, 74.0 / 80, 75.0 / 80},
        {90 * 60, 74.0 / 80, 1.0},
        {1000000, 74.0 / 80, 1.0},
    };
    for (const Case& c : cases) {
        GaugeExtents e = gaugeExtents(c.seconds);
        EXPECT_DOUBLE_EQ(e.greenEnd, c.green) << c.seconds;
        EXPECT_DOUBLE_EQ(e.redEnd, c.red) << c.seconds;
    }
}

TEST(CapacityGauge, PixelsOfABar)
{
    EXPECT_EQ(gaugePixel(74.0 / 80, 800), 740);
    EXPECT_EQ(gaugePixel(1.0, 321), 321);
    EXPECT_EQ(gaugePixel(0.0, 321), 0);
}

} // namespace
} // namespace layout
