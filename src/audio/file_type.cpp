#include "audio/file_type.h"

namespace audio {

const char* fileTypeName(FileType type)
{
    switch (type) {
    case FileType::Mp3:
        return "MP3";
    case FileType::Wave:
        return "WAVE";
    case FileType::Flac:
        return "FLAC";
    case FileType::OggVorbis:
        return "Ogg Vorbis";
    case FileType::Opus:
        return "Opus";
    case FileType::Aiff:
        return "AIFF";
    case FileType::None:
        break;
    }
    return "unknown";
}

} // namespace audio
