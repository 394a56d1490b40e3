#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "disc/disc_codes.h"
#include "disc/toc.h"

namespace disc {

// One track of a burn as the table of contents needs it.
struct SessionTrack {
    std::int32_t frames = 0;  // including the track's own pre-gap
    std::string title;     // UTF-8
    std::string performer; // UTF-8
    std::int32_t pregap = 0;  // frames of the track before its index 1 (a pre-gap from the source)
    std::optional<Isrc> isrc;
    std::string songwriter;   // UTF-8; a CD-TEXT item only when not empty
};

// What a burn knows of the disc besides its tracks.
struct SessionDisc {
    std::string title;
    std::string performer;
    std::string songwriter;   // a CD-TEXT item only when not empty
    std::optional<Catalog> catalog;
};

// The CD-TEXT language code that a burn gives block 0 (English).
inline constexpr int kEnglishLanguageCode = 9;

// The table of contents of a session-at-once burn: audio tracks back to back
// and, when CD-TEXT is wanted, block 0 in English with the album title and
// artist on the disc and each track's title and performer.
Toc buildSessionToc(std::span<const SessionTrack> tracks, const std::string& albumTitle,
                    const std::string& albumArtist, bool withCdText);
// The same with each track's own pre-gap and ISRC, the disc's catalog number
// and the songwriters (when given) as further CD-TEXT.
Toc buildSessionToc(std::span<const SessionTrack> tracks, const SessionDisc& disc, bool withCdText);

} // namespace disc
