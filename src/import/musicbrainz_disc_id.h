#pragma once
#include <optional>
#include <string>

#include "import/disc_toc.h"

namespace cdimport {

// The MusicBrainz disc ID and TOC string of a disc (libdiscid's discid_put on
// the table of contents already read). Trailing data tracks of an enhanced CD
// are left out as MusicBrainz defines it: the audio session then ends 11,400
// frames before the first of them.
struct MusicBrainzDiscId {
    std::string id;         // 28 characters
    std::string tocString;  // "first last leadout offset1 offset2 ...", sectors from the disc start
    int firstTrack = 0;
    int lastAudioTrack = 0; // the last track the ID covers
};

// nullopt when the disc holds no audio track or libdiscid refuses the TOC.
std::optional<MusicBrainzDiscId> musicBrainzDiscId(const DiscToc& toc);

} // namespace cdimport
