/*
 * Computes a disc's lookup identifiers from its table of contents: the CD-player ID and its
 * section name, and the CDDB1 disc ID with the frame offsets and disc length a CDDB query sends.
 */
#include "import/disc_ids.h"

#include <cstdio>

namespace cdimport {

namespace {

// Sum of decimal digits: 123 gives 6.
std::uint32_t digitSum(std::uint32_t n)
{
    std::uint32_t sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

} // namespace

std::uint32_t cdPlayerId(const DiscToc& toc)
{
    std::uint32_t id = 0;
    for (const TocDescriptor& track : toc.tracks)
        if ((track.adrControl & 0x40) == 0)
            id += track.msfValue();
    return id;
}

std::string cdPlayerSection(std::uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", id);
    return text;
}

CddbDisc cddbDisc(const DiscToc& toc)
{
    CddbDisc disc;
    std::uint32_t n = 0;
    for (const TocDescriptor& track : toc.tracks) {
        n += digitSum(track.msfSeconds());
        disc.frameOffsets.push_back(track.msfFrameOffset());
    }
    disc.discSeconds = toc.leadOut.msfSeconds();
    disc.trackCount = toc.lastTrack - toc.firstTrack + 1;
    const std::uint32_t firstSeconds = toc.tracks.empty() ? 0 : toc.tracks.front().msfSeconds();
    const std::uint32_t playingSeconds = disc.discSeconds - firstSeconds;
    // Example: tracks at 0:02 and 3:00 give N = 2 + 9 = 11; a lead-out at 5:00 gives L = 300 and T
    // = 298; with two tracks the ID is 0x0B012A02.
    disc.discId = (n % 255) << 24 | playingSeconds << 8 | static_cast<std::uint32_t>(disc.trackCount);
    return disc;
}

} // namespace cdimport
