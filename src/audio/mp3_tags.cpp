#include "audio/mp3_tags.h"

#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>

#include "base/text_util.h"

namespace audio {

namespace {

std::string utf8(const TagLib::String& s)
{
    return base::cutUtf8(s.to8Bit(true), kMaxTagTextBytes);
}

// Prefers the ID3v2 text and falls back to the ID3v1 text, field by field.
std::string pick(TagLib::Tag* v2, TagLib::Tag* v1, TagLib::String (TagLib::Tag::*field)() const)
{
    std::string text;
    if (v2)
        text = utf8((v2->*field)());
    if (text.empty() && v1)
        text = utf8((v1->*field)());
    return text;
}

// The size of an ID3v2 tag at the start of the stream, read from its own
// 10-byte header (synch-safe size, plus 10 for the header and 10 for a
// footer); 0 when the stream does not start with one.
std::uint64_t leadingTagSize(TagLib::IOStream& stream)
{
    stream.seek(0);
    const TagLib::ByteVector h = stream.readBlock(10);
    if (h.size() < 10 || !h.startsWith(TagLib::ByteVector("ID3", 3)))
        return 0;
    std::uint64_t size = 0;
    for (unsigned i = 6; i < 10; ++i) {
        const auto b = static_cast<unsigned char>(h[i]);
        if (b & 0x80)
            return 0;
        size = size << 7 | b;
    }
    const bool footer = (static_cast<unsigned char>(h[5]) & 0x10) != 0;
    return size + 10 + (footer ? 10 : 0);
}

Mp3Tags readFrom(TagLib::IOStream& stream)
{
    Mp3Tags tags;
    if (!stream.isOpen())
        return tags;
    // Even a tag TagLib cannot read must be skipped: its bytes (a cover
    // picture, say) can look like audio frames.
    const std::uint64_t leading = leadingTagSize(stream);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    tags.id3v2Size = leading;
    if (!file.isValid())
        return tags;
    TagLib::ID3v2::Tag* v2 = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    TagLib::ID3v1::Tag* v1 = file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr;
    tags.title = pick(v2, v1, &TagLib::Tag::title);
    tags.artist = pick(v2, v1, &TagLib::Tag::artist);
    tags.album = pick(v2, v1, &TagLib::Tag::album);
    if (leading && v2 && v2->header())
        tags.id3v2Size = v2->header()->completeTagSize();
    return tags;
}

} // namespace

Mp3Tags readMp3Tags(const std::filesystem::path& path)
{
    TagLib::FileStream stream(path.c_str(), true);
    return readFrom(stream);
}

Mp3Tags readMp3Tags(std::span<const std::uint8_t> bytes)
{
    TagLib::ByteVector data(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
    TagLib::ByteVectorStream stream(data);
    return readFrom(stream);
}

} // namespace audio
