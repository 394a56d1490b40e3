#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "import/split_sample.h"

// The AccurateRip checksums of one track. Each stereo sample is one
// little-endian 32-bit word (left in the low half); a multiplier counts the
// track's samples from 1. v1 sums multiplier × word modulo 2^32; v2 sums the
// high and the low 32 bits of each 64-bit product. The first track of a disc
// leaves out the samples below multiplier 5 × 588, the last one those beyond
// its sample count − 5 × 588.
namespace cdimport {

inline constexpr std::uint32_t kSamplesPerFrame = 588;
inline constexpr std::uint32_t kAccurateRipSkippedSamples = 5 * kSamplesPerFrame;

enum class TrackPlace { Only, First, Middle, Last };

// The multipliers that count for a track of `samples` samples: [first, last];
// empty (first > last) for a track shorter than what is left out.
struct MultiplierRange {
    std::uint64_t first = 1;
    std::uint64_t last = 0;
};
MultiplierRange countedMultipliers(std::uint64_t samples, TrackPlace place);

struct AccurateRipChecksums {
    std::uint32_t v1 = 0;
    std::uint32_t v2 = 0;
    friend bool operator==(const AccurateRipChecksums&, const AccurateRipChecksums&) = default;
};

// Sums a track handed over in pieces, as it is read.
class AccurateRipSummer {
public:
    AccurateRipSummer(std::uint64_t trackSamples, TrackPlace place);
    // The next bytes of the track's audio (16-bit little-endian stereo); a
    // sample split between two calls is joined.
    void add(std::span<const std::uint8_t> audio);
    AccurateRipChecksums result() const { return sums_; }

private:
    void addWord(std::uint32_t word);

    MultiplierRange counted_;
    std::uint64_t multiplier_ = 1;
    AccurateRipChecksums sums_;
    SplitSample split_;
};

// The checksums of a whole track's audio.
AccurateRipChecksums accurateRipChecksums(std::span<const std::uint8_t> audio, TrackPlace place);

// The place of track `index` (0-based) among `count` audio tracks.
TrackPlace trackPlace(std::size_t index, std::size_t count);

} // namespace cdimport
