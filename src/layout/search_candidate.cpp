/*
 * Decides which files the search looks at and turns each one into a search-list row plus the tag
 * texts the text test compares. readCandidate sorts files by name: WAVE files and the libsndfile
 * formats are inspected for exact lengths, and every other name is read as MP3, with a length that
 * estimatedByteLength works out from the file size. All rows made here start unchecked.
 */
#include "layout/search_candidate.h"

#include <limits>

#include "audio/sound_file_info.h"
#include "base/text_util.h"
#include "disc/cd_audio.h"
#include "layout/file_inspection.h"
#include "layout/sound_file_track.h"
#include "layout/wave_track.h"

namespace layout {

namespace {
constexpr std::uint64_t kBytesPerEstimatedFrame = 417;
// One frame of 1,152 stereo samples stored as CD audio, at 4 bytes a sample pair: 4,608 bytes.
constexpr std::uint64_t kCdBytesPerFrame = 1152 * 4;
constexpr std::string_view kMp3Extension = ".mp3";

bool isWaveName(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    // A name that is only an extension, such as ".wav" or "dir/.wav", is not a WAVE name, because
    // its last dot sits on the name's first character; a name with no dot passes this test and
    // then fails the extension test.
    return name.rfind('.') != (slash == std::string_view::npos ? 0 : slash + 1) && upperExtension(name) == "WAV";
}

AddRequest searchRequest(const std::string& path)
{
    AddRequest request;
    request.path = path;
    // Search rows start unchecked, so a listing or search adds nothing until the user checks rows.
    request.checked = false;
    return request;
}

// The tags get exactly the texts the row shows, so the text test and the row agree.
CandidateFile candidateWithTags(TrackItem item)
{
    audio::Mp3Tags tags;
    tags.title = item.title;
    tags.artist = item.artist;
    tags.album = item.album;
    return CandidateFile{std::move(item), std::move(tags)};
}
} // namespace

bool isSearchCandidateName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The name must be longer than ".mp3" itself, and case is ignored, so "SONG.Mp3" counts but
    // ".mp3" does not.
    const bool mp3 = name.size() > kMp3Extension.size()
        && base::equalsIgnoreCase(name.substr(name.size() - kMp3Extension.size()), kMp3Extension);
    return mp3 || isSoundFileName(name) || isWaveName(name);
}

std::uint32_t estimatedByteLength(std::uint64_t fileSize, std::uint64_t id3v2Size)
{
    // A tag claimed to be larger than the file leaves 0 audio bytes instead of wrapping the
    // unsigned subtraction.
    const std::uint64_t audio = fileSize > id3v2Size ? fileSize - id3v2Size : 0;
    // The division comes first, so only whole frames count: 1,000 audio bytes are 2 frames, which
    // make 9,216 CD bytes.
    const std::uint64_t cdBytes = audio / kBytesPerEstimatedFrame * kCdBytesPerFrame;
    // The largest multiple of kBytesPerSecond that fits in 32 bits, so a clamped length still ends
    // on a whole second.
    const std::uint64_t longest = std::numeric_limits<std::uint32_t>::max() / disc::kBytesPerSecond * disc::kBytesPerSecond;
    // Always adds a second: any length under one second gives one second, and exactly two seconds
    // gives three.
    const std::uint64_t wholeSeconds = (cdBytes / disc::kBytesPerSecond + 1) * disc::kBytesPerSecond;
    return static_cast<std::uint32_t>(std::min(wholeSeconds, longest));
}

TrackItem searchCandidate(std::string path, std::uint64_t fileSize, const audio::Mp3Tags& tags)
{
    TrackItem item;
    // An empty tag title falls back to the file-name title so the row is never blank, while the
    // tags passed in keep the empty title.
    item.title = tags.title.empty() ? fileTitleFromPath(path) : tags.title;
    item.artist = tags.artist;
    item.album = tags.album;
    item.byteLength = estimatedByteLength(fileSize, tags.id3v2Size);
    item.path = std::move(path);
    item.fileType = FileType::Mp3;
    item.initiallyChecked = false;
    item.lengthExact = false;
    return item;
}

std::optional<CandidateFile> readCandidate(const std::string& path, std::uint64_t fileSize,
                                           const base::TextLookup& texts)
{
    if (isWaveName(path)) {
        // A WAVE file's header gives its exact length at once; the title is
        // its LIST/INFO title or its name.
        audio::WaveInspection inspection = audio::inspectWaveFile(path, texts);
        if (!inspection.ok())
            return std::nullopt;
        return candidateWithTags(waveTrack(searchRequest(path), std::move(inspection.info)));
    }
    // Any other name is read as MP3 without an inspection, so this branch always yields a row,
    // even for a damaged file.
    if (!isSoundFileName(path)) {
        audio::Mp3Tags tags = audio::readMp3Tags(path);
        TrackItem item = searchCandidate(path, fileSize, tags);
        return CandidateFile{std::move(item), std::move(tags)};
    }
    // A failed inspection yields nothing, leaving out a file the layout would refuse.
    audio::SoundFileInspection inspection = audio::inspectSoundFile(path, texts);
    if (!inspection.ok())
        return std::nullopt;
    // The text test sees the tags as they are, not the file-name title.
    audio::Mp3Tags tags;
    tags.title = inspection.info.title;
    tags.artist = inspection.info.artist;
    tags.album = inspection.info.album;
    return CandidateFile{soundFileTrack(searchRequest(path), std::move(inspection.info)), std::move(tags)};
}

} // namespace layout
