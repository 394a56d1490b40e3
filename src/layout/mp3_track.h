#pragma once
#include "base/text_lookup.h"
#include "layout/add_request.h"
#include "layout/file_inspection.h"
#include "layout/track_list_model.h"

namespace layout {

// Inspects a queued MP3 file and makes its TrackItem: length and format
// from the frame walk, title, artist and album from the tags.
InspectionResult inspectMp3Track(const AddRequest& request, const base::TextLookup& texts, long watchdog);

// Measures the exact length of an MP3 file whose length was estimated (a
// search candidate that is checked or played) by walking its frames.
TrackListModel::ExactLengthMeasurer mp3LengthMeasurer(const base::TextLookup& texts, long watchdog);

} // namespace layout
