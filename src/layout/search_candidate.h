#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "audio/mp3_tags.h"
#include "base/text_lookup.h"
#include "layout/track_item.h"

namespace layout {

// Files of this size or less are never search candidates.
inline constexpr std::uint64_t kMaxSkippedFileSize = 64000;

// Whether a file's name makes it a search candidate: its extension, compared
// without regard to case, is MP3, WAV or one of the formats read through
// libsndfile (FLAC, Ogg Vorbis, Opus, AIFF). The one place where another
// format joins the listing and the search.
bool isSearchCandidateName(std::string_view path);

// The length of an MP3 file estimated from its size, taking 417 bytes per
// frame of 1,152 stereo samples (128 kbit/s at 44,100 Hz): the bytes after
// the leading ID3v2 tag, in whole frames, as CD audio, rounded up to the next
// whole second (a whole second gains one more). Limited to what a byte
// length can hold.
std::uint32_t estimatedByteLength(std::uint64_t fileSize, std::uint64_t id3v2Size);

// A row of the search list for a file: its tag texts (the file name when the
// title is empty), the estimated length, unchecked.
TrackItem searchCandidate(std::string path, std::uint64_t fileSize, const audio::Mp3Tags& tags);

// A candidate file read for the search: its row and the tag texts the text
// test looks at.
struct CandidateFile {
    TrackItem item;
    audio::Mp3Tags tags;
};

// Reads a candidate: an MP3 file's tags with the estimated length; a WAVE,
// FLAC, Ogg Vorbis, Opus or AIFF file is inspected as the layout does, which
// gives its exact length and format at little cost. Nothing for such a file
// that the layout would refuse.
std::optional<CandidateFile> readCandidate(const std::string& path, std::uint64_t fileSize,
                                           const base::TextLookup& texts);

} // namespace layout
