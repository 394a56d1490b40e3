#pragma once
#include <string>
#include <string_view>
#include <vector>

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

// Chooses the inspector by the file's extension (any case) and runs it:
// WAV, MP3, or libsndfile's for FLAC, OGG, OGA, OPUS, AIF, AIFF and AIFC;
// any other extension fails with message 125. The item's file type is what
// the inspector found in the file; from here on it, not the name, decides.
// mp3Watchdog: how many bytes the MP3 sync search may skip ("MP3DecoderWatchDog").
InspectionResult inspectFile(const AddRequest& request, const base::TextLookup& texts,
                             long mp3Watchdog = audio::Mp3StreamReader::kDefaultWatchdog);

// True when inspectFile has an inspector for the file's extension: the test
// for folder listings, searches and playlists.
bool isSupportedAudioFile(std::string_view path);

// True when the file's extension is one read through libsndfile (FLAC, Ogg
// Vorbis, Opus, AIFF).
bool isSoundFileName(std::string_view path);

// The extensions inspectFile takes, lower case without the dot ("wav",
// "mp3", "flac", ...), for file dialogs' filters; soundFileExtensions() are
// those read through libsndfile.
std::vector<std::string> audioFileExtensions();
std::vector<std::string> soundFileExtensions();

} // namespace layout
