#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "base/text_lookup.h"
#include "layout/track_item.h"

namespace layout {

class TrackListModel;

// What the "General" page of a track's property sheet shows.
struct GeneralProperties {
    std::string name;              // the file's name
    std::string location;          // the path
    std::string type;              // "MP3 audio file", "FLAC audio file", ...
    std::string size;              // "%d Bytes" with the file size
    std::string length;            // "%02d:%02d"
    std::string formatCaption;     // "MPEG Info:", "PCM Info:" or "Codec Info:"
    std::string formatDescription; // the inspector's description
};

struct GeneralPropertiesResult {
    std::optional<GeneralProperties> page;
    // A message box text when there is no page: message 119 or "File Error!".
    std::string error;
};

// Gathers the page for a row of the track list; an estimated length is
// measured first (and the row updated).
GeneralPropertiesResult generalProperties(TrackListModel& model, std::size_t row, const base::TextLookup& texts);

// Message 182 with any file size (the text's "%d" takes the full number).
std::string byteSizeText(const base::TextLookup& texts, std::uint64_t bytes);

} // namespace layout
