#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "burn/verify_compare.h"

namespace {

using burn::SampleRun;

// Stereo samples that never repeat within the test's reach.
std::vector<std::int16_t> noise(std::size_t samples, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<std::int16_t> out(samples * 2);
    for (auto& v : out)
        v = static_cast<std::int16_t>(value(generator));
    return out;
}

// The disc's samples when the source's sample s lies at s + offset: the
// source from position `from` on, `count` samples, zeros where it has none.
std::vector<std::int16_t> shifted(const std::vector<std::int16_t>& source, int offset, std::int64_t from,
                                  std::int64_t count)
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(count) * 2, 0);
    for (std::int64_t p = 0; p < count; ++p) {
        const std::int64_t s = from + p - offset;
        if (s >= 0 && s * 2 + 1 < static_cast<std::int64_t>(source.size())) {
            out[static_cast<std::size_t>(p) * 2] = source[static_cast<std::size_t>(s) * 2];
            out[static_cast<std::size_t>(p) * 2 + 1] = source[static_cast<std::size_t>(s) * 2 + 1];
        }
    }
    return out;
}

SampleRun window(const std::vector<std::int16_t>& source, std::int64_t first, std::int64_t count)
{
    return SampleRun{first, std::span<const std::int16_t>(source).subspan(static_cast<std::size_t>(first) * 2,
                                                                         static_cast<std::size_t>(count) * 2)};
}

// The read run the verify asks for: the window's place ± the search reach.
struct ReadAround {
    std::vector<std::int16_t> samples;
    SampleRun run;
};
ReadAround readAround(const std::vector<std::int16_t>& source, int offset, std::int64_t first, std::int64_t count)
{
    ReadAround r;
    const std::int64_t from = first - burn::kMaxVerifyOffset;
    r.samples = shifted(source, offset, from, count + 2 * burn::kMaxVerifyOffset);
    r.run = SampleRun{from, r.samples};
    return r;
}

TEST(VerifyOffset, TheWindowIsFoundAtTheRecordersOffsetUpToTheSearchReach)
{
    const std::vector<std::int16_t> source = noise(200000, 1);
    const std::int64_t first = 80000;
    const std::int64_t count = burn::kOffsetWindowSamples;
    for (int offset : {0, 1, -1, 30, -588, 1200, 4999, -5000, 5000}) {
        SCOPED_TRACE(offset);
        const ReadAround read = readAround(source, offset, first, count);
        EXPECT_EQ(burn::findOffset(window(source, first, count), read.run), offset);
    }
}

TEST(VerifyOffset, NothingMatchesBeyondTheReachOrWithOneSampleChanged)
{
    const std::vector<std::int16_t> source = noise(200000, 2);
    const std::int64_t first = 80000;
    const std::int64_t count = burn::kOffsetWindowSamples;
    {
        SCOPED_TRACE("5,001 samples away");
        const std::int64_t from = first - 6000;
        const std::vector<std::int16_t> far = shifted(source, 5001, from, count + 12000);
        EXPECT_EQ(burn::findOffset(window(source, first, count), SampleRun{from, far}), std::nullopt);
    }
    {
        SCOPED_TRACE("one right sample of the window changed");
        ReadAround read = readAround(source, 30, first, count);
        read.samples[static_cast<std::size_t>(burn::kMaxVerifyOffset + 30 + 20000) * 2 + 1] ^= 1;
        EXPECT_EQ(burn::findOffset(window(source, first, count), SampleRun{read.run.first, read.samples}),
                  std::nullopt);
    }
    {
        SCOPED_TRACE("the read run ends before the matching place does");
        const ReadAround read = readAround(source, 30, first, count);
        const SampleRun cut{read.run.first, std::span<const std::int16_t>(read.samples).first(read.samples.size() - 2 * (burn::kMaxVerifyOffset - 20))};
        EXPECT_EQ(burn::findOffset(window(source, first, count), cut), std::nullopt);
    }
}

TEST(VerifyOffset, AnAmbiguousWindowTakesTheOffsetNearestZero)
{
    // A signal that repeats every 300 samples matches at every 300th offset.
    std::vector<std::int16_t> source = noise(300, 3);
    while (source.size() < 200000 * 2)
        source.insert(source.end(), source.begin(), source.begin() + 600);
    const ReadAround read = readAround(source, 330, 80000, burn::kOffsetWindowSamples);
    EXPECT_EQ(burn::findOffset(window(source, 80000, burn::kOffsetWindowSamples), read.run), 30);
}

TEST(VerifyOffset, OnlyAWindowWithDifferentValuesCanShowItsPlace)
{
    EXPECT_FALSE(burn::hasContent(std::vector<std::int16_t>(1000, 0)));
    EXPECT_FALSE(burn::hasContent(std::vector<std::int16_t>(1000, -7)));
    std::vector<std::int16_t> click(1000, 0);
    click[777] = 1;
    EXPECT_TRUE(burn::hasContent(click));

    // The window: from the middle, moved back to end inside the track.
    EXPECT_EQ(burn::offsetWindowStart(10 * 44100), 5 * 44100);
    EXPECT_EQ(burn::offsetWindowStart(44100 * 3 / 2), 44100 / 2);
    EXPECT_EQ(burn::offsetWindowStart(20000), 0);
}

TEST(VerifyCompare, DifferencesCountSamplePairsFromTheFirstOne)
{
    const std::vector<std::int16_t> expected = noise(10000, 4);
    burn::TrackDifferences same;
    same.compare(0, expected, expected);
    EXPECT_EQ(same.differing(), 0);
    EXPECT_EQ(same.firstDifference(), std::nullopt);

    std::vector<std::int16_t> actual = expected;
    actual[2 * 1234] ^= 0x100;      // left of sample 1,234
    actual[2 * 1234 + 1] ^= 0x100;  // and right: still one sample
    actual[2 * 5000 + 1] ^= 1;      // right of sample 5,000
    burn::TrackDifferences two;
    two.compare(0, std::span(expected).first(2 * 3000), std::span(actual).first(2 * 3000));
    two.compare(3000, std::span(expected).subspan(2 * 3000), std::span(actual).subspan(2 * 3000));
    EXPECT_EQ(two.differing(), 2);
    EXPECT_EQ(two.firstDifference(), 1234);
}

TEST(VerifyCompare, TrackTimesAreMinutesSecondsAndFrames)
{
    const struct {
        std::int64_t sample;
        const char* text;
    } cases[] = {
        {0, "00:00.00"},
        {587, "00:00.00"},
        {588, "00:00.01"},
        {588 * 74, "00:00.74"},
        {44100 * 61 + 588 * 3 + 10, "01:01.03"},
        {44100LL * 60 * 79 + 44100 * 59 + 588 * 74, "79:59.74"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(burn::trackTimeText(c.sample), c.text) << c.sample;
}

} // namespace
