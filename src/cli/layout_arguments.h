#pragma once
#include <string>
#include <vector>

#include "base/text_lookup.h"
#include "layout/track_item.h"

namespace cli {

// The files that a command's file arguments stand for: a playlist (.m3u,
// .m3u8, .pls) stands for its entries in order, relative entries taken
// against the playlist's folder and network entries skipped; any other
// argument is a file of its own. False, after message 119 on standard
// error, when a playlist cannot be read.
bool expandPlaylists(const std::vector<std::string>& arguments, const base::TextLookup& texts,
                     std::vector<std::string>& files);

// The rows of a CD layout for a command's file arguments, in order: a
// playlist stands for its entries, a cue sheet (.cue) for the tracks of its
// album, any other file for itself, inspected as adding it does. False, with
// the reason printed on standard error, when one cannot become a track.
bool layoutRows(const std::vector<std::string>& arguments, const base::TextLookup& texts, long mp3Watchdog,
                std::vector<layout::TrackItem>& rows);

// The disc title and performer a cue album among the rows gives (the first
// one's), else the fallbacks.
std::string cueAlbumTitle(const std::vector<layout::TrackItem>& rows, const std::string& fallback);
std::string cueAlbumPerformer(const std::vector<layout::TrackItem>& rows, const std::string& fallback);

} // namespace cli
