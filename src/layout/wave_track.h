#pragma once
#include "base/text_lookup.h"
#include "layout/add_request.h"
#include "layout/file_inspection.h"

namespace layout {

// Inspects a queued WAVE file and makes its TrackItem: length, format and
// the title from the file name; artist and album come from the request.
InspectionResult inspectWaveTrack(const AddRequest& request, const base::TextLookup& texts);

} // namespace layout
