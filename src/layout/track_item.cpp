/*
 * Derives the display texts of a track row. Byte lengths become clocks of whole minutes and
 * seconds, with frames added for cue tracks, and paths become file titles.
 */
#include "layout/track_item.h"
#include "disc/cd_audio.h"

#include <cstdio>

namespace layout {

std::uint64_t exactFrameBytes(std::uint64_t audioBytes)
{
    // Rounds up to a multiple of kFrameBytes: one byte past a whole frame counts as a second
    // frame.
    return (audioBytes + disc::kFrameBytes - 1) / disc::kFrameBytes * disc::kFrameBytes;
}

MinutesSeconds minutesSeconds(std::uint64_t byteLength)
{
    // Minutes are not wrapped, and seconds are the remainder of the whole seconds: 125 seconds'
    // worth of bytes gives 2 and 5.
    return {byteLength / disc::kBytesPerMinute, (byteLength / disc::kBytesPerSecond) % 60};
}

std::string lengthClock(std::uint64_t byteLength)
{
    MinutesSeconds ms = minutesSeconds(byteLength);
    char text[48];
    std::snprintf(text, sizeof text, "%02llu:%02llu", static_cast<unsigned long long>(ms.minutes),
                  static_cast<unsigned long long>(ms.seconds));
    return text;
}

std::string frameClock(std::uint64_t byteLength)
{
    const std::uint64_t frames = byteLength / disc::kFrameBytes;
    char text[16];
    // Only the frames past the last whole second are shown: 2 s and 30 frames give "00:02.30".
    std::snprintf(text, sizeof text, ".%02llu", static_cast<unsigned long long>(frames % disc::kFramesPerSecond));
    return lengthClock(byteLength) + text;
}

std::string lengthColumnText(const TrackItem& item)
{
    // A cue album track is as long as its sheet says, to the frame.
    if (item.cue)
        return "  " + frameClock(item.byteLength);
    return (item.lengthExact ? "  " : "~") + lengthClock(item.byteLength);
}

std::string fileTitleFromPath(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    // A dot at index 0 belongs to the name, so ".hidden" stays whole while "song.mp3" gives
    // "song".
    if (dot == std::string_view::npos || dot == 0)
        return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string titleColumnText(const TrackItem& item)
{
    return item.title.empty() ? fileTitleFromPath(item.path) : item.title;
}

} // namespace layout
