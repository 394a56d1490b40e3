#pragma once
#include <string>
#include <string_view>

#include "audio/mp3_stream_reader.h"
#include "base/text_lookup.h"
#include "layout/add_request.h"
#include "layout/track_item.h"

namespace layout {

// What inspecting one queued file gives: a new item, a user-facing error
// text for the log, or nothing at all (a name that is only an extension).
struct InspectionResult {
    enum class Outcome { Added, Failed, Skipped };
    Outcome outcome = Outcome::Skipped;
    TrackItem item;
    std::string error;

    static InspectionResult added(TrackItem item);
    static InspectionResult failed(std::string error);
    static InspectionResult skipped();
};

// The characters after the last dot of the file name, upper-cased; empty
// when the name has no dot.
std::string upperExtension(std::string_view path);

// Chooses the inspector by the file's extension and runs it.
// mp3Watchdog: how many bytes the MP3 sync search may skip ("MP3DecoderWatchDog").
InspectionResult inspectFile(const AddRequest& request, const base::TextLookup& texts,
                             long mp3Watchdog = audio::Mp3StreamReader::kDefaultWatchdog);

} // namespace layout
