#include "import/musicbrainz_disc_id.h"

#include <discid/discid.h>

#include <array>
#include <memory>

#include "disc/cd_audio.h"

namespace cdimport {

namespace {

// The gap between the audio session and a data session after it.
constexpr std::uint32_t kSessionGapFrames = 11400;

struct DiscIdDeleter {
    void operator()(DiscId* disc) const { discid_free(disc); }
};

} // namespace

std::optional<MusicBrainzDiscId> musicBrainzDiscId(const DiscToc& toc)
{
    std::size_t audioTracks = toc.tracks.size();
    while (audioTracks > 0 && toc.tracks[audioTracks - 1].isData())
        --audioTracks;
    if (audioTracks == 0)
        return std::nullopt;

    // offsets[0] is the end of the audio, offsets[n] track n's start, in
    // frames from the start of the disc (block address + 150).
    std::array<int, 100> offsets{};
    std::uint32_t end = toc.leadOut.lba;
    if (audioTracks < toc.tracks.size()) {
        const std::uint32_t dataStart = toc.tracks[audioTracks].lba;
        if (dataStart <= kSessionGapFrames)
            return std::nullopt;
        end = dataStart - kSessionGapFrames;
    }
    offsets[0] = static_cast<int>(end) + disc::kPregapFrames;
    for (std::size_t i = 0; i < audioTracks; ++i)
        offsets[static_cast<std::size_t>(toc.firstTrack) + i] = static_cast<int>(toc.tracks[i].lba) + disc::kPregapFrames;

    std::unique_ptr<DiscId, DiscIdDeleter> disc(discid_new());
    const int last = toc.firstTrack + static_cast<int>(audioTracks) - 1;
    if (!disc || !discid_put(disc.get(), toc.firstTrack, last, offsets.data()))
        return std::nullopt;
    MusicBrainzDiscId result;
    result.id = discid_get_id(disc.get());
    result.tocString = discid_get_toc_string(disc.get());
    result.firstTrack = toc.firstTrack;
    result.lastAudioTrack = last;
    return result;
}

} // namespace cdimport
