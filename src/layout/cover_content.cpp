/*
 * Builds the insert from the checked rows in burn order. Each track is numbered from 1 and gets
 * "Artist - " only when an artist is set. The total is one clock of the summed byte lengths rather
 * than a sum of clocks that were already rounded.
 */
#include "layout/cover_content.h"

namespace layout {

CoverContent coverContent(const TrackListModel& tracks, const std::string& albumTitle, const std::string& albumArtist)
{
    CoverContent cover{albumTitle, albumArtist, {}, {}};
    std::uint64_t bytes = 0;
    for (const TrackItem* item : tracks.checkedItems()) {
        const std::string title = titleColumnText(*item);
        cover.tracks.push_back({std::to_string(cover.tracks.size() + 1),
                                item->artist.empty() ? title : item->artist + " - " + title,
                                lengthClock(item->byteLength)});
        bytes += item->byteLength;
    }
    cover.total = lengthClock(bytes);
    return cover;
}

} // namespace layout
