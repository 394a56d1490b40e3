#pragma once
#include <optional>
#include <string>

#include "audio/id3_tag_editor.h"
#include "base/text_lookup.h"
#include "layout/general_properties.h"

namespace layout {

class TrackListModel;

// What Edit ▸ Property shows for the selected row of the track list: the
// "General" page and, for an MP3 file with a readable tag, the "ID3 Tag"
// page's fields.
struct PropertiesSheet {
    std::string path;
    GeneralProperties general;
    std::optional<audio::Id3Fields> tag;
};

struct PropertiesSheetResult {
    std::optional<PropertiesSheet> sheet; // empty: no row selected, or error
    std::string error;                    // message 119 or "File Error!" for a message box
};

PropertiesSheetResult openPropertiesSheet(TrackListModel& model, const base::TextLookup& texts);

// The tag the sheet saved: every row of the file shows its title, artist
// and album.
void applySavedTag(TrackListModel& model, const std::string& path, const audio::Id3Fields& saved);

} // namespace layout
