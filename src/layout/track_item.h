#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "audio/file_type.h"
#include "base/text_lookup.h"
#include "disc/cd_audio.h"

namespace layout {

// The inspector's finding, carried into the burn job and the player.
using FileType = audio::FileType;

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
};

// Minutes and seconds of a byte length: minutes are not limited to two digits.
struct MinutesSeconds {
    std::uint64_t minutes = 0;
    std::uint64_t seconds = 0;
};
MinutesSeconds minutesSeconds(std::uint64_t byteLength);

// "%02d:%02d" of a byte length.
std::string lengthClock(std::uint64_t byteLength);
// The length column: two blanks before an exact length, "~" before an estimate.
std::string lengthColumnText(const TrackItem& item);

// The file name between the last "/" and the last dot of a path; the whole
// name when it has no dot past its first character.
std::string fileTitleFromPath(std::string_view path);

// The title column: the title, or the file title of the path when empty.
std::string titleColumnText(const TrackItem& item);

} // namespace layout
