#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "audio/file_type.h"
#include "base/text_lookup.h"
#include "audio/loudness.h"
#include "audio/segment_producer.h"
#include "disc/cd_audio.h"

namespace layout {

// The inspector's finding, carried into the burn job and the player.
using FileType = audio::FileType;

// A row that is one track of a cue album: the part of its file it is and
// what the cue sheet says of it and of its disc.
struct CueTrackInfo {
    audio::SourceSegment segment;  // silence before the source audio, its place in the file
    std::int32_t pregap = 0;       // frames before index 1: that silence and the source's pre-gap
    std::int32_t postgap = 0;      // frames of silence after the source audio
    std::string isrc;              // 12 characters, or empty
    std::string songwriter;
    std::string catalog;           // the disc's 13 digits, or empty
    std::string albumTitle;
    std::string albumPerformer;
    std::string albumSongwriter;

    // Frames of the whole track.
    std::int32_t frames() const { return segment.leadingSilence + segment.frames + postgap; }
    friend bool operator==(const CueTrackInfo&, const CueTrackInfo&) = default;
};

// One row of the CD layout: the source file and what its inspector learnt.
struct TrackItem {
    std::string title;
    std::string artist;
    std::string album;
    std::uint32_t byteLength = 0;  // whole seconds of CD audio
    std::string path;
    FileType fileType = FileType::None;
    std::string formatDescription;
    // The description again in the current language (the Properties page
    // after a language switch); empty: formatDescription as it is.
    std::function<std::string(const base::TextLookup&)> describeFormat;
    // Peak scan of an earlier burn, kept so a track is scanned only once.
    bool leaveUnscaled = false;
    bool peakKnown = false;
    std::int32_t peak = 0;
    bool initiallyChecked = false;
    bool lengthExact = false;      // false: estimated from the file size
    bool stereo = false;
    std::uint32_t sampleRate = 0;
    // The source's audio as 44,100 Hz stereo bytes, without the whole-second
    // rounding of byteLength; 0 when not known exactly.
    std::uint64_t audioBytes = 0;
    // Loudness measured by an earlier burn, kept so a track is measured once.
    std::optional<audio::LoudnessMeasure> loudness;
    // Set for a track of a cue album: its length is exact, in frames.
    std::optional<CueTrackInfo> cue;
};

// The audio bytes rounded up to whole frames (1/75 s): a track's exact
// length. 0 when the length is not known exactly.
std::uint64_t exactFrameBytes(std::uint64_t audioBytes);

// Minutes and seconds of a byte length: minutes are not limited to two digits.
struct MinutesSeconds {
    std::uint64_t minutes = 0;
    std::uint64_t seconds = 0;
};
MinutesSeconds minutesSeconds(std::uint64_t byteLength);

// "%02d:%02d" of a byte length.
std::string lengthClock(std::uint64_t byteLength);
// "%02d:%02d.%02d": minutes, seconds and frames (1/75 s) of a byte length.
std::string frameClock(std::uint64_t byteLength);
// The length column: two blanks before an exact length, "~" before an
// estimate; a cue album track's length with its frames.
std::string lengthColumnText(const TrackItem& item);

// The file name between the last "/" and the last dot of a path; the whole
// name when it has no dot past its first character.
std::string fileTitleFromPath(std::string_view path);

// The title column: the title, or the file title of the path when empty.
std::string titleColumnText(const TrackItem& item);

} // namespace layout
