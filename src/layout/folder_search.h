#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "base/text_lookup.h"
#include "layout/search_request.h"
#include "layout/track_item.h"

namespace layout {

// Tells a listing or a search to stop; asked between files (the caller may
// hand over the candidates found so far at that point).
using StopRequested = std::function<bool()>;
// Takes each candidate as it is found (the search list's row).
using CandidateSink = std::function<void(TrackItem)>;

// The folder listing: every candidate file of the folder itself (no
// subfolders), in name order: MP3 files with their estimated length, FLAC,
// Ogg Vorbis, Opus and AIFF files with their exact one.
void FolderListThread(const std::string& folder, const base::TextLookup& texts, const StopRequested& stop,
                      const CandidateSink& sink);

// The folder search: the folder and all its subfolders, depth first in name
// order. Every candidate file (MP3, FLAC, Ogg Vorbis, Opus, AIFF) larger
// than 64,000 bytes whose path or tags pass the
// text test becomes a candidate; smaller files are skipped without being
// opened. Folders reached through symbolic links are searched too, but no
// folder twice, so links that loop end. Folders that cannot be read are
// skipped. Returns the number of candidates found (an empty folder name finds
// nothing).
std::size_t FolderSearchThread(const SearchRequest& request, const base::TextLookup& texts, const StopRequested& stop,
                               const CandidateSink& sink);

} // namespace layout
