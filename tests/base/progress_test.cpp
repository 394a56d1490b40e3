#include "base/progress.h"

#include <gtest/gtest.h>

#include "base/recording_notifier.h"

TEST(Progress, DoneAndTotalBecomeTenthsOfAPercentInOnePlace)
{
    struct Case {
        std::int64_t done, total;
        int perMille;
    } cases[] = {
        {0, 100, 0},      {1, 8, 125},  {123, 1000, 123}, {5000, 1, 1000}, // capped
        {1, 0, 1000},     {-5, 10, 0},  {783216000, 846720000, 925},        // bytes of a 74-minute layout
        {std::int64_t{1} << 60, std::int64_t{1} << 61, 500},                // no overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::perMille(c.done, c.total), c.perMille) << c.done << "/" << c.total;
    EXPECT_EQ(base::percentText(123), "12.3%");
    EXPECT_EQ(base::percentText(1000), "100.0%");

    base::RecordingNotifier window;
    base::postProgress(window, 1229, 30, 400);
    ASSERT_EQ(window.messages().size(), 1u);
    EXPECT_EQ(window.messages()[0].id, 1229);
    EXPECT_EQ(window.messages()[0].wParam, 30);
    EXPECT_EQ(window.messages()[0].lParam, 400);
}
