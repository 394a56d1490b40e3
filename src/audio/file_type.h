#pragma once
#include <cstdint>

namespace audio {

// The kind of a source file, as its inspector found it. The type travels
// with the track from the CD layout into the burn job and the player and
// selects the producer and the peak scan; it is never guessed again from the
// file name. The numbers are the track item's file type field.
enum class FileType : std::uint8_t {
    None = 0,      // not inspected: no producer reads it
    Mp3 = 1,
    Wave = 2,
    // Read through libsndfile.
    Flac = 3,
    OggVorbis = 4,
    Opus = 5,
    Aiff = 6,      // AIFF and AIFF-C
};

// A short name for listings ("MP3", "WAVE", "FLAC", ...; "unknown" for None).
const char* fileTypeName(FileType type);

} // namespace audio
