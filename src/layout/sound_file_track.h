#pragma once
#include "audio/sound_file_info.h"
#include "base/text_lookup.h"
#include "layout/add_request.h"
#include "layout/file_inspection.h"

namespace layout {

// Inspects a queued FLAC, Ogg Vorbis, Opus or AIFF file and makes its
// TrackItem: exact length, format and type from libsndfile, title, artist
// and album from the tags (the title falls back to the file name, artist and
// album to the request's).
InspectionResult inspectSoundFileTrack(const AddRequest& request, const base::TextLookup& texts);

// The track item of an inspected sound file, on the rules above.
TrackItem soundFileTrack(const AddRequest& request, audio::SoundFileInfo info);

} // namespace layout
