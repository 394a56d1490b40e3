#include "import/accuraterip_disc.h"

#include <cstdio>

#include "import/disc_ids.h"

namespace cdimport {

std::optional<AccurateRipDisc> accurateRipDisc(const DiscToc& toc)
{
    AccurateRipDisc disc;
    std::optional<std::uint32_t> dataAfterAudio;
    for (const TocDescriptor& track : toc.tracks) {
        if (track.isData()) {
            if (!disc.trackStarts.empty() && !dataAfterAudio)
                dataAfterAudio = track.lba;
            continue;
        }
        if (dataAfterAudio)
            return std::nullopt; // audio on both sides of a data track: no form the database knows
        disc.trackStarts.push_back(track.lba);
        disc.trackNumbers.push_back(track.number);
    }
    if (disc.trackStarts.empty())
        return std::nullopt;
    disc.audioEnd = toc.leadOut.lba;
    if (dataAfterAudio)
        disc.audioEnd = *dataAfterAudio > kEnhancedCdGapBlocks ? *dataAfterAudio - kEnhancedCdGapBlocks : 0;
    for (std::size_t i = 0; i < disc.trackStarts.size(); ++i) {
        const std::uint32_t start = disc.trackStarts[i];
        disc.id1 += start;
        disc.id2 += (start > 0 ? start : 1) * static_cast<std::uint32_t>(i + 1);
    }
    disc.id1 += disc.audioEnd;
    disc.id2 += disc.audioEnd * static_cast<std::uint32_t>(disc.trackStarts.size() + 1);
    disc.cddbId = cddbDisc(toc).discId;
    return disc;
}

std::string AccurateRipDisc::recordPath() const
{
    char path[64];
    std::snprintf(path, sizeof path, "%x/%x/%x/dBAR-%03d-%08x-%08x-%08x.bin", id1 & 0xF, id1 >> 4 & 0xF,
                  id1 >> 8 & 0xF, trackCount(), id1, id2, cddbId);
    return path;
}

} // namespace cdimport
