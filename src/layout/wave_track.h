#pragma once
#include "audio/wave_file.h"
#include "base/text_lookup.h"
#include "layout/add_request.h"
#include "layout/file_inspection.h"

namespace layout {

// Inspects a queued WAVE file and makes its TrackItem: length, format and
// the title from the file name; artist and album come from the request.
// A WAVE file other than 16-bit PCM is decoded at burn time and takes its
// title, artist and album from its LIST/INFO tags where it has them.
InspectionResult inspectWaveTrack(const AddRequest& request, const base::TextLookup& texts);

// The track item of an inspected WAVE file, on the rules above.
TrackItem waveTrack(const AddRequest& request, audio::WaveInfo info);

} // namespace layout
