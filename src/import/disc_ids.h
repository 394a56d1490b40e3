#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "import/disc_toc.h"

// The identifiers a disc is looked up by, computed from its table of contents.
namespace cdimport {

// The CD-player ID: the sum, over the tracks of the MSF table whose
// ADR/control byte has bit 6 (0x40) clear, of the MSF address read as a
// big-endian number (M × 65,536 + S × 256 + F). The lead-out is not counted.
std::uint32_t cdPlayerId(const DiscToc& toc);
// Its section name in Cdplayer.ini: lower-case hexadecimal without leading zeros.
std::string cdPlayerSection(std::uint32_t id);

// What a CDDB query names a disc by.
struct CddbDisc {
    std::uint32_t discId = 0;                 // the CDDB1 disc ID
    std::vector<std::uint32_t> frameOffsets;  // each track's MSF address in frames (lead-in offset included)
    std::uint32_t discSeconds = 0;            // L: the lead-out's M × 60 + S
    int trackCount = 0;                       // C: last − first + 1
};

// The CDDB1 disc ID over every track (data tracks included): N = the sum of
// the decimal digits of each track's start second, T = L minus the first
// track's start second, ID = (N mod 255) << 24 | T << 8 | C.
CddbDisc cddbDisc(const DiscToc& toc);

} // namespace cdimport
