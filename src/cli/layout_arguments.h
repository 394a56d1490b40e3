#pragma once
#include <string>
#include <vector>

#include "base/text_lookup.h"

namespace cli {

// The files that a command's file arguments stand for: a playlist (.m3u,
// .m3u8, .pls) stands for its entries in order, relative entries taken
// against the playlist's folder and network entries skipped; any other
// argument is a file of its own. False, after message 119 on standard
// error, when a playlist cannot be read.
bool expandPlaylists(const std::vector<std::string>& arguments, const base::TextLookup& texts,
                     std::vector<std::string>& files);

} // namespace cli
