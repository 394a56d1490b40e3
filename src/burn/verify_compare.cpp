#include "burn/verify_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "disc/cd_audio.h"

namespace burn {

namespace {

constexpr std::int64_t kSamplesPerFrame = 588;

bool matchesAt(const SampleRun& window, const SampleRun& read, int offset)
{
    const std::int64_t at = window.first + offset;
    if (at < read.first || at + window.count() > read.end())
        return false;
    const std::int16_t* actual = read.samples.data() + (at - read.first) * 2;
    return std::memcmp(actual, window.samples.data(), window.samples.size_bytes()) == 0;
}

} // namespace

std::optional<int> findOffset(const SampleRun& window, const SampleRun& read, int maxOffset)
{
    if (window.samples.empty())
        return std::nullopt;
    if (matchesAt(window, read, 0))
        return 0;
    for (int distance = 1; distance <= maxOffset; ++distance) {
        if (matchesAt(window, read, distance))
            return distance;
        if (matchesAt(window, read, -distance))
            return -distance;
    }
    return std::nullopt;
}

bool hasContent(std::span<const std::int16_t> samples)
{
    return std::adjacent_find(samples.begin(), samples.end(), std::not_equal_to<>()) != samples.end();
}

std::int64_t offsetWindowStart(std::int64_t trackSamples)
{
    return std::max<std::int64_t>(0, std::min(trackSamples / 2, trackSamples - kOffsetWindowSamples));
}

void TrackDifferences::compare(std::int64_t position, std::span<const std::int16_t> expected,
                               std::span<const std::int16_t> actual)
{
    const std::size_t values = std::min(expected.size(), actual.size()) & ~std::size_t{1};
    if (std::memcmp(expected.data(), actual.data(), values * sizeof(std::int16_t)) == 0)
        return;
    for (std::size_t i = 0; i < values; i += 2) {
        if (expected[i] == actual[i] && expected[i + 1] == actual[i + 1])
            continue;
        ++differing_;
        if (!first_)
            first_ = position + static_cast<std::int64_t>(i / 2);
    }
}

std::string trackTimeText(std::int64_t samplePosition)
{
    const std::int64_t frames = samplePosition / kSamplesPerFrame;
    const std::int64_t seconds = frames / disc::kFramesPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d.%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60),
                  static_cast<int>(frames % disc::kFramesPerSecond));
    return text;
}

} // namespace burn
