#include "layout/search_candidate.h"

#include <algorithm>
#include <limits>

#include "base/text_util.h"

namespace layout {

namespace {
constexpr std::uint64_t kBytesPerEstimatedFrame = 417;
constexpr std::uint64_t kCdBytesPerFrame = 1152 * 4;
constexpr std::string_view kCandidateExtensions[] = {".mp3"};
} // namespace

bool isSearchCandidateName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::any_of(std::begin(kCandidateExtensions), std::end(kCandidateExtensions), [&](std::string_view ext) {
        return name.size() > ext.size() && base::equalsIgnoreCase(name.substr(name.size() - ext.size()), ext);
    });
}

std::uint32_t estimatedByteLength(std::uint64_t fileSize, std::uint64_t id3v2Size)
{
    const std::uint64_t audio = fileSize > id3v2Size ? fileSize - id3v2Size : 0;
    const std::uint64_t cdBytes = audio / kBytesPerEstimatedFrame * kCdBytesPerFrame;
    const std::uint64_t longest = std::numeric_limits<std::uint32_t>::max() / kBytesPerSecond * kBytesPerSecond;
    const std::uint64_t wholeSeconds = (cdBytes / kBytesPerSecond + 1) * kBytesPerSecond;
    return static_cast<std::uint32_t>(std::min(wholeSeconds, longest));
}

TrackItem searchCandidate(std::string path, std::uint64_t fileSize, const audio::Mp3Tags& tags)
{
    TrackItem item;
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

} // namespace layout
