#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "base/text_lookup.h"

namespace player {

// The exact byte length of an MP3 file whose length was only estimated, as
// the player stores it before playing the row: the MP3 inspector's decoded
// length rounded up to whole CD frames, then to whole seconds (always at
// least one byte's worth longer than the audio). Empty when the file cannot
// be measured.
std::optional<std::uint32_t> measureExactLength(const std::string& path, const base::TextLookup& texts,
                                                long mp3Watchdog);

} // namespace player
