#pragma once
#include <string>
#include <vector>

#include "layout/track_list_model.h"

// What a jewel-case insert of the layout shows: the front with the album
// title and artist, the tray card with the numbered tracks, their lengths
// and the total, and the two spines.
namespace layout {

struct CoverTrack {
    std::string number; // "1", "2", ...
    std::string title;  // "Artist - Title", or the title alone
    std::string length; // "mm:ss"
};

struct CoverContent {
    std::string albumTitle;
    std::string albumArtist;
    std::vector<CoverTrack> tracks; // the checked rows, in burn order
    std::string total;              // "mm:ss" of the checked rows
};

CoverContent coverContent(const TrackListModel& tracks, const std::string& albumTitle, const std::string& albumArtist);

} // namespace layout
