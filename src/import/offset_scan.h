#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "import/accuraterip_checksum.h"
#include "import/accuraterip_record.h"

// Finding a drive's read offset from one read of the disc: a track's v1
// checksum at every offset in ±range samples follows from its neighbour's
// (moving the window by one sample takes one sample out at the head, one in
// at the tail and lowers every multiplier by one), so each track is read
// once and summed once.
namespace cdimport {

inline constexpr int kMaxReadOffset = 3000;

// One track's v1 checksums at every offset in [−range, range]. It is fed the
// track's samples from range samples before its start to range samples after
// its end (trackSamples + 2 × range samples), in order and in pieces.
class OffsetScan {
public:
    OffsetScan(std::uint64_t trackSamples, TrackPlace place, int range = kMaxReadOffset);

    // The samples this scan takes in all.
    std::uint64_t samplesWanted() const { return trackSamples_ + 2 * static_cast<std::uint64_t>(range_); }
    void add(std::span<const std::uint8_t> audio);
    // The v1 checksum for offsets −range … range (index = offset + range).
    std::vector<std::uint32_t> v1ByOffset() const;

private:
    void addWord(std::uint32_t word);

    std::uint64_t trackSamples_;
    int range_;
    MultiplierRange counted_;
    std::uint64_t next_ = 0; // index of the next sample fed, 0 = range samples before the track
    std::uint32_t crc_ = 0;  // at offset −range
    std::uint32_t sum_ = 0;  // of the words counted at offset −range
    std::vector<std::uint32_t> head_; // the words that leave the window as it moves
    std::vector<std::uint32_t> tail_; // the words that enter it
    SplitSample split_;
};

struct OffsetFinding {
    int offset = 0;       // samples, the drive-offset lists' convention
    int tracksMatched = 0;
    int tracksCompared = 0;
    int confidence = 0;   // summed over the matched tracks
};

// The offset at which the most tracks' v1 checksums equal an entry's
// checksum for the disc (the smaller offset by magnitude on a tie); nullopt
// when no offset matches any track. scans[i] is track i's scan.
std::optional<OffsetFinding> findOffset(const std::vector<std::vector<std::uint32_t>>& v1ByOffset,
                                        const std::vector<AccurateRipEntry>& entries, const AccurateRipDisc& disc,
                                        int range = kMaxReadOffset);

} // namespace cdimport
