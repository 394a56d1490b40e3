#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "disc/toc.h"

namespace disc {

// One track of a burn as the table of contents needs it.
struct SessionTrack {
    std::int32_t frames = 0;
    std::string title;     // UTF-8
    std::string performer; // UTF-8
};

// The CD-TEXT language code that a burn gives block 0 (English).
inline constexpr int kEnglishLanguageCode = 9;

// The table of contents of a session-at-once burn: audio tracks back to back
// and, when CD-TEXT is wanted, block 0 in English with the album title and
// artist on the disc and each track's title and performer.
Toc buildSessionToc(std::span<const SessionTrack> tracks, const std::string& albumTitle,
                    const std::string& albumArtist, bool withCdText);

} // namespace disc
