/*
 * Measures an MP3 file with a full inspection under the given watchdog, and turns its decoded
 * audio bytes into the whole-seconds length the player stores.
 */
#include "player/exact_length.h"

#include <limits>

#include "audio/mp3_info.h"

namespace player {

std::optional<std::uint32_t> measureExactLength(const std::string& path, const base::TextLookup& texts,
                                                long mp3Watchdog)
{
    const audio::Mp3Inspection inspection = audio::GetMp3Info(path, texts, {mp3Watchdog});
    // Every inspection failure gives an empty result; its message is dropped.
    if (!inspection.ok())
        return std::nullopt;
    const std::uint64_t length = audio::wholeSecondsLength(inspection.info.audioBytesInFrames);
    // A length beyond 32 bits is refused instead of being truncated by the cast.
    if (length > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(length);
}

} // namespace player
