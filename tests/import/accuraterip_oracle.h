#pragma once
#include <cstdint>
#include <vector>

#include "import/accuraterip_checksum.h"

// The AccurateRip checksums as the database's maintainer describes them, one
// sample at a time with 64-bit products: the tests' own model.
namespace importtest {

inline cdimport::AccurateRipChecksums plainChecksums(const std::vector<std::uint8_t>& audio, cdimport::TrackPlace place)
{
    using cdimport::TrackPlace;
    const std::uint64_t n = audio.size() / 4;
    const bool first = place == TrackPlace::First || place == TrackPlace::Only;
    const bool last = place == TrackPlace::Last || place == TrackPlace::Only;
    std::uint32_t v1 = 0;
    std::uint32_t v2 = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t multiplier = i + 1;
        if (first && multiplier < 2940)
            continue;
        if (last && multiplier + 2940 > n)
            continue;
        const std::uint64_t word = audio[4 * i] | audio[4 * i + 1] << 8 | audio[4 * i + 2] << 16
            | static_cast<std::uint64_t>(audio[4 * i + 3]) << 24;
        const std::uint64_t product = multiplier * word;
        v1 += static_cast<std::uint32_t>(product);
        v2 += static_cast<std::uint32_t>(product) + static_cast<std::uint32_t>(product >> 32);
    }
    return {v1, v2};
}

} // namespace importtest
