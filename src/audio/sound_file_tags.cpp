/*
 * Reads title, artist and album with TagLib, choosing the TagLib file class from the type
 * libsndfile detected. WAVE files go through their own reader, which prefers the ID3v2 chunk and
 * falls back to LIST/INFO field by field. Every text becomes UTF-8 and is cut by base::cutUtf8 to
 * kMaxTagTextBytes. A file that cannot be opened as its type, is not valid or has no tag yields
 * empty strings.
 */
#include "audio/sound_file_tags.h"

#include <taglib/aifffile.h>
#include <taglib/flacfile.h>
#include <taglib/infotag.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

#include <memory>

#include "audio/mp3_tags.h"
#include "base/text_util.h"

namespace audio {

namespace {

// Types without a case here return null, which readSoundFileTags treats as a file with no tags.
std::unique_ptr<TagLib::File> openTagged(const std::filesystem::path& path, FileType type)
{
    // Only the tags are wanted: no audio properties are read.
    switch (type) {
    case FileType::Flac:
        return std::make_unique<TagLib::FLAC::File>(path.c_str(), false);
    case FileType::OggVorbis:
        return std::make_unique<TagLib::Ogg::Vorbis::File>(path.c_str(), false);
    case FileType::Opus:
        return std::make_unique<TagLib::Ogg::Opus::File>(path.c_str(), false);
    case FileType::Aiff:
        return std::make_unique<TagLib::RIFF::AIFF::File>(path.c_str(), false);
    default:
        return nullptr;
    }
}

std::string utf8(const TagLib::String& s)
{
    // to8Bit(true) asks TagLib for UTF-8, and the cut keeps the result within kMaxTagTextBytes.
    return base::cutUtf8(s.to8Bit(true), kMaxTagTextBytes);
}

// A WAVE file's tag() is only its ID3v2 chunk: each text it lacks comes
// from the LIST/INFO chunk.
SoundFileTags readWaveTags(const std::filesystem::path& path)
{
    SoundFileTags tags;
    TagLib::RIFF::WAV::File file(path.c_str(), false);
    if (!file.isValid())
        return tags;
    const TagLib::Tag* id3 = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    const TagLib::Tag* info = file.hasInfoTag() ? file.InfoTag() : nullptr;
    // Takes a pointer to a Tag member so one rule serves all three fields: a non-empty ID3v2 value
    // wins, then the INFO value, else an empty string.
    const auto pick = [&](TagLib::String (TagLib::Tag::*field)() const) {
        if (id3 && !(id3->*field)().isEmpty())
            return utf8((id3->*field)());
        return info ? utf8((info->*field)()) : std::string();
    };
    tags.title = pick(&TagLib::Tag::title);
    tags.artist = pick(&TagLib::Tag::artist);
    tags.album = pick(&TagLib::Tag::album);
    return tags;
}

} // namespace

SoundFileTags readSoundFileTags(const std::filesystem::path& path, FileType type)
{
    if (type == FileType::Wave)
        return readWaveTags(path);
    SoundFileTags tags;
    const std::unique_ptr<TagLib::File> file = openTagged(path, type);
    // A missing reader and a file TagLib marks invalid both give empty tags rather than an error.
    if (!file || !file->isValid())
        return tags;
    const TagLib::Tag* tag = file->tag();
    if (!tag)
        return tags;
    tags.title = utf8(tag->title());
    tags.artist = utf8(tag->artist());
    tags.album = utf8(tag->album());
    return tags;
}

} // namespace audio
