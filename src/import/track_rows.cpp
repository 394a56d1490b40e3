/*
 * Builds the import list's rows from the table of contents with placeholder titles; nameRows then
 * replaces titles with the names found for the disc.
 */
#include "import/track_rows.h"

#include <cstdio>

#include "import/import_messages.h"

namespace cdimport {

std::string lengthText(std::uint32_t frames)
{
    char text[32];
    // Leftover frames are dropped: 13,650 frames give 03:02 (13,650 ÷ 4,500 = 3; 13,650 ÷ 75 =
    // 182, mod 60 = 2).
    std::snprintf(text, sizeof text, "%02u:%02u", frames / 4500, frames / 75 % 60);
    return text;
}

std::vector<TrackRow> trackRows(const DiscToc& toc, const base::TextLookup& texts)
{
    std::vector<TrackRow> rows;
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
        // Numbered by position in the list, not by the disc's own track numbers.
        const int rowNumber = static_cast<int>(i) + 1;
        char number[16];
        std::snprintf(number, sizeof number, "%02d", rowNumber);
        TrackRow row;
        row.index = static_cast<int>(i);
        row.number = number;
        row.title = texts.format(kTextTrackTitle, rowNumber);
        row.frames = toc.trackFrames(i);
        row.length = lengthText(row.frames);
        row.startLba = toc.tracks[i].lba;
        row.endLba = toc.next(i).lba;
        rows.push_back(std::move(row));
    }
    return rows;
}

void nameRows(std::vector<TrackRow>& rows, const DiscNames& names)
{
    for (TrackRow& row : rows) {
        auto it = names.trackTitles.find(row.index);
        // An empty name leaves the placeholder in place.
        if (it != names.trackTitles.end() && !it->second.empty())
            row.title = it->second;
    }
}

} // namespace cdimport
