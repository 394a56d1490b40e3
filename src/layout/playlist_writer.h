#pragma once
#include <span>
#include <string>

#include "base/text_lookup.h"
#include "layout/playlist_format.h"
#include "layout/track_item.h"

namespace layout {

// The name a playlist shows for a track: the file name when the title is
// empty, message 183 "Unknown Artist - %s" when only the artist is, else
// "artist - title". Line breaks become blanks, so that a tag can never add a
// line (an entry) to the playlist.
std::string playlistDisplayName(const base::TextLookup& texts, const TrackItem& item);

// The bytes of a playlist of the items, in order, with "\n" line ends:
// "#EXTM3U" then "#EXTINF:<seconds>, <name>" and the path for each item; or
// "[playlist]", "File<n>=", "Title<n>=", "Length<n>=" for each item and
// "NumberOfEntries=<n>", "Version=2". An item whose path holds a line break
// cannot be written as an entry and is left out. M3U8 is M3U.
std::string playlistText(PlaylistFormat format, const base::TextLookup& texts,
                         std::span<const TrackItem* const> items);

// Writes the playlist of the items to path in the format of its extension,
// replacing the file only once the new one is complete on the disk. False
// when the path names no playlist format or the file could not be written.
bool writePlaylist(const std::string& path, const base::TextLookup& texts, std::span<const TrackItem* const> items);

} // namespace layout
