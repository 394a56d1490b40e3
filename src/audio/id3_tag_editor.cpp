#include "audio/id3_tag_editor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "audio/audio_messages.h"
#include "base/durable_file.h"
#include "base/file_descriptor.h"

namespace audio {

namespace {

TagLib::String tagText(const std::string& text)
{
    return TagLib::String(text, TagLib::String::UTF8);
}

std::string utf8(const TagLib::String& text)
{
    return text.to8Bit(true);
}

// Copies source into the new file `to` (its descriptor) with the source's permissions.
bool copyInto(const std::filesystem::path& source, int to)
{
    base::FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (from.get() < 0 || ::fstat(from.get(), &info) != 0 || ::fchmod(to, info.st_mode & 07777) != 0)
        return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!base::writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return false;
    }
}

// TagLib takes any file for MPEG; an MP3 file has at least one frame.
bool isMp3(TagLib::MPEG::File& file)
{
    return file.isValid() && file.firstFrameOffset() >= 0;
}

bool tagCopy(const std::filesystem::path& copy, const Id3Fields& fields)
{
    TagLib::MPEG::File file(copy.c_str(), false);
    if (!isMp3(file))
        return false;
    for (TagLib::Tag* tag : {static_cast<TagLib::Tag*>(file.ID3v2Tag(true)),
                             static_cast<TagLib::Tag*>(file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr)}) {
        if (!tag)
            continue;
        tag->setTitle(tagText(fields.title));
        tag->setArtist(tagText(fields.artist));
        tag->setAlbum(tagText(fields.album));
        tag->setYear(fields.year);
        tag->setTrack(fields.track);
        tag->setGenre(tagText(fields.genre));
        tag->setComment(tagText(fields.comment));
    }
    const int tags = file.hasID3v1Tag() ? TagLib::MPEG::File::ID3v1 | TagLib::MPEG::File::ID3v2
                                        : TagLib::MPEG::File::ID3v2;
    return file.save(tags, TagLib::File::StripNone);
}

bool syncFile(const std::filesystem::path& path)
{
    base::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0 && fd.close();
}

} // namespace

std::optional<Id3Fields> readId3Fields(const std::filesystem::path& path)
{
    TagLib::MPEG::File file(path.c_str(), false);
    if (!isMp3(file))
        return std::nullopt;
    Id3Fields fields;
    TagLib::Tag* v2 = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    TagLib::Tag* v1 = file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr;
    auto text = [&](TagLib::String (TagLib::Tag::*field)() const) {
        std::string value = v2 ? utf8((v2->*field)()) : std::string();
        return value.empty() && v1 ? utf8((v1->*field)()) : value;
    };
    auto number = [&](unsigned (TagLib::Tag::*field)() const) {
        const unsigned value = v2 ? (v2->*field)() : 0;
        return value == 0 && v1 ? (v1->*field)() : value;
    };
    fields.title = text(&TagLib::Tag::title);
    fields.artist = text(&TagLib::Tag::artist);
    fields.album = text(&TagLib::Tag::album);
    fields.year = number(&TagLib::Tag::year);
    fields.track = number(&TagLib::Tag::track);
    fields.genre = text(&TagLib::Tag::genre);
    fields.comment = text(&TagLib::Tag::comment);
    return fields;
}

std::string saveId3Fields(const std::filesystem::path& path, const Id3Fields& fields, const base::TextLookup& texts)
{
    // Through a symbolic link the file it points to is replaced; the link stays.
    const std::filesystem::path target = base::linkTarget(path.string());
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    base::FileDescriptor copy(::mkstemp(pattern.data()));
    if (copy.get() < 0)
        return texts.format(kTextTagNotSaved, path.c_str(), std::strerror(errno));
    const std::filesystem::path copyPath = pattern;
    auto fail = [&](const char* reason) {
        ::unlink(copyPath.c_str());
        return texts.format(kTextTagNotSaved, path.c_str(), reason);
    };
    if (!copyInto(target, copy.get()) || !copy.close())
        return fail(std::strerror(errno));
    if (!tagCopy(copyPath, fields))
        return fail(texts.text(kTextTagNotWritten).c_str());
    if (!syncFile(copyPath) || ::rename(copyPath.c_str(), target.c_str()) != 0)
        return fail(std::strerror(errno));
    if (const base::WriteOutcome synced = base::syncFolderOf(target.string()); !synced)
        return texts.format(kTextTagNotSaved, path.c_str(), synced.error.c_str());
    return {};
}

} // namespace audio
