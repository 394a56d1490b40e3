#include "disc/msf.h"

#include <gtest/gtest.h>

namespace {

using disc::Msf;

TEST(Msf, SplitsFrameCountsIntoMinutesSecondsFrames)
{
    struct Case {
        std::int32_t lba;
        int minutes, seconds, frames;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "00:00:00"},        {4499, 0, 59, 74, "00:59:74"}, {4500, 1, 0, 0, "01:00:00"},
        {10000, 2, 13, 25, "02:13:25"},  {6150, 1, 22, 0, "01:22:00"},  {449999, 99, 59, 74, "99:59:74"},
    };
    for (const auto& c : cases) {
        Msf msf(c.lba);
        EXPECT_EQ(msf.minutes(), c.minutes) << c.lba;
        EXPECT_EQ(msf.seconds(), c.seconds) << c.lba;
        EXPECT_EQ(msf.frames(), c.frames) << c.lba;
        EXPECT_EQ(msf.text(), c.text);
        EXPECT_EQ(Msf(c.minutes, c.seconds, c.frames).lba(), c.lba);
    }
}

TEST(Msf, CountsSamplesAndAddsOnFrames)
{
    Msf msf(1, 2, 3);
    EXPECT_EQ(msf.lba(), 4653);
    EXPECT_EQ(msf.samples(), 2735964);
    EXPECT_EQ(Msf().lba(), 0);
    EXPECT_EQ((Msf(0, 59, 74) + Msf(1)).text(), "01:00:00");
    EXPECT_EQ((Msf(1, 0, 0) - Msf(1)).text(), "00:59:74");
    // 80 minutes of samples do not overflow.
    EXPECT_EQ(Msf(80, 0, 0).samples(), 360000LL * 588);
}

} // namespace
