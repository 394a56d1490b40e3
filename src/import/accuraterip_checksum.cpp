#include "import/accuraterip_checksum.h"

#include <algorithm>

#include "base/byte_order.h"

namespace cdimport {

MultiplierRange countedMultipliers(std::uint64_t samples, TrackPlace place)
{
    MultiplierRange range{1, samples};
    if (place == TrackPlace::First || place == TrackPlace::Only)
        range.first = kAccurateRipSkippedSamples;
    if (place == TrackPlace::Last || place == TrackPlace::Only)
        range.last = samples >= kAccurateRipSkippedSamples ? samples - kAccurateRipSkippedSamples : 0;
    return range;
}

TrackPlace trackPlace(std::size_t index, std::size_t count)
{
    if (count <= 1)
        return TrackPlace::Only;
    if (index == 0)
        return TrackPlace::First;
    return index + 1 == count ? TrackPlace::Last : TrackPlace::Middle;
}

AccurateRipSummer::AccurateRipSummer(std::uint64_t trackSamples, TrackPlace place)
    : counted_(countedMultipliers(trackSamples, place))
{
}

void AccurateRipSummer::addWord(std::uint32_t word)
{
    const std::uint64_t m = multiplier_++;
    if (m < counted_.first || m > counted_.last)
        return;
    const std::uint64_t product = (m & 0xFFFFFFFFu) * word;
    sums_.v1 += static_cast<std::uint32_t>(product);
    sums_.v2 += static_cast<std::uint32_t>(product) + static_cast<std::uint32_t>(product >> 32);
}

void AccurateRipSummer::add(std::span<const std::uint8_t> audio)
{
    const std::size_t at = split_.complete(audio, [this](std::uint32_t word) { addWord(word); });
    // Whole samples: the hot loop works on plain locals.
    const std::size_t words = (audio.size() - at) / 4;
    std::uint64_t m = multiplier_;
    std::uint32_t v1 = sums_.v1;
    std::uint32_t v2 = sums_.v2;
    const std::uint64_t from = std::max<std::uint64_t>(counted_.first, m);
    const std::uint64_t to = std::min<std::uint64_t>(counted_.last, m + words - 1);
    for (std::uint64_t k = from; words > 0 && k <= to; ++k) {
        const std::uint64_t product = (k & 0xFFFFFFFFu) * base::getLe32(audio, at + (k - m) * 4);
        v1 += static_cast<std::uint32_t>(product);
        v2 += static_cast<std::uint32_t>(product) + static_cast<std::uint32_t>(product >> 32);
    }
    multiplier_ = m + words;
    sums_ = {v1, v2};
    split_.keep(audio, at + words * 4);
}

AccurateRipChecksums accurateRipChecksums(std::span<const std::uint8_t> audio, TrackPlace place)
{
    AccurateRipSummer summer(audio.size() / 4, place);
    summer.add(audio);
    return summer.result();
}

} // namespace cdimport
