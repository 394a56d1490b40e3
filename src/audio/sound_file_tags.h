#pragma once
#include <filesystem>
#include <string>

#include "audio/file_type.h"

namespace audio {

// Title, artist and album of a FLAC, Ogg Vorbis, Opus, AIFF or WAVE file,
// read with TagLib from the tag its format carries (Vorbis comments, the
// ID3v2 chunk of an AIFF file, a WAVE file's LIST/INFO or ID3v2 chunk). UTF-8, cut to 259 bytes on a character boundary;
// empty when the file has no tag or a damaged one.
struct SoundFileTags {
    std::string title;
    std::string artist;
    std::string album;
};

// type is the file's type as libsndfile found it, which chooses the tag
// reader (the extension may not match the contents).
SoundFileTags readSoundFileTags(const std::filesystem::path& path, FileType type);

} // namespace audio
