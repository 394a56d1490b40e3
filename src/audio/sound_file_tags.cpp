#include "audio/sound_file_tags.h"

#include <taglib/aifffile.h>
#include <taglib/flacfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>

#include <memory>

#include "audio/mp3_tags.h"
#include "base/text_util.h"

namespace audio {

namespace {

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
    return base::cutUtf8(s.to8Bit(true), kMaxTagTextBytes);
}

} // namespace

SoundFileTags readSoundFileTags(const std::filesystem::path& path, FileType type)
{
    SoundFileTags tags;
    const std::unique_ptr<TagLib::File> file = openTagged(path, type);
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
