#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/text_lookup.h"
#include "import/disc_names.h"
#include "import/disc_toc.h"

// The rows of the import list: one per track of the disc, in order.
namespace cdimport {

struct TrackRow {
    int index = 0;          // 0-based track index (the row's item data)
    std::string number;     // "%02d" with the 1-based row number
    std::string title;      // "Track %02d" until a name is known
    std::string length;     // "%02d:%02d": minutes and seconds of the track
    std::uint32_t frames = 0;
    std::uint32_t startLba = 0;
    std::uint32_t endLba = 0; // the next track's (or the lead-out's) block address
};

std::vector<TrackRow> trackRows(const DiscToc& toc, const base::TextLookup& texts);

// "%02d:%02d" with frames ÷ 4,500 and (frames ÷ 75) mod 60.
std::string lengthText(std::uint32_t frames);

// Gives each row the title the names hold for its index; rows without one
// keep theirs.
void nameRows(std::vector<TrackRow>& rows, const DiscNames& names);

} // namespace cdimport
