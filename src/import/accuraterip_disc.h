#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/disc_toc.h"

// What the AccurateRip database knows a disc by: its audio tracks' block
// addresses and the end of its audio, and three identifiers from them.
namespace cdimport {

// A data track after the audio (an Enhanced CD) starts this many blocks after
// the audio's end: the second session's lead-out, lead-in and pregap.
inline constexpr std::uint32_t kEnhancedCdGapBlocks = 11400;

struct AccurateRipDisc {
    std::vector<std::uint32_t> trackStarts; // block addresses of the audio tracks
    std::vector<int> trackNumbers;          // their numbers on the disc
    std::uint32_t audioEnd = 0;             // the block after the last audio block
    std::uint32_t id1 = 0;                  // sum of the starts and the end
    std::uint32_t id2 = 0;                  // sum of max(start, 1) × number, and the end × (count + 1)
    std::uint32_t cddbId = 0;               // the disc's CDDB1 ID

    int trackCount() const { return static_cast<int>(trackStarts.size()); }
    // The record's place under the server: "a/b/c/dBAR-NNN-id1-id2-cddb.bin"
    // with a, b, c the last three hexadecimal digits of id1, last first.
    std::string recordPath() const;
};

// The disc's AccurateRip form; nullopt when it holds no audio track.
std::optional<AccurateRipDisc> accurateRipDisc(const DiscToc& toc);

} // namespace cdimport
