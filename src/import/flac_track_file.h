#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "import/wave_track_file.h"

// An extracted track as a FLAC file, through libFLAC's encoder with its
// verification on (every frame decoded again and compared while encoding),
// tagged with Vorbis comments.
namespace cdimport {

// The Vorbis comments of one track; empty values are left out.
struct TrackTags {
    std::string title;
    std::string artist;
    std::string album;
    int trackNumber = 0;       // 0: left out
    int trackTotal = 0;
    int discNumber = 0;
    std::string cddbId;        // "CDDB"
    std::string musicBrainzId; // "MUSICBRAINZ_DISCID"
};

// "NAME=value" for each tag that is known, in a fixed order.
std::vector<std::string> vorbisComments(const TrackTags& tags);

// Creates the file and starts the encoder (compression level 0 … 8); null,
// with the reason in error, when that fails. finish() ends the stream, syncs
// the file and closes it.
std::unique_ptr<WaveTrackFile> createFlacTrackFile(const std::filesystem::path& path, const TrackTags& tags,
                                                   int level, std::string& error);

} // namespace cdimport
