#include "disc/session_toc.h"

namespace disc {

Toc buildSessionToc(std::span<const SessionTrack> tracks, const std::string& albumTitle,
                    const std::string& albumArtist, bool withCdText)
{
    Toc toc;
    if (withCdText) {
        toc.setCdTextLanguage(0, kEnglishLanguageCode);
        toc.addCdTextItem(0, CdTextEntry::text(CdTextPackType::TITLE, 0, albumTitle));
        toc.addCdTextItem(0, CdTextEntry::text(CdTextPackType::PERFORMER, 0, albumArtist));
    }
    for (const auto& source : tracks) {
        Track track(TrackMode::AUDIO);
        track.setLength(Msf(source.frames));
        if (withCdText) {
            track.addCdTextItem(CdTextEntry::text(CdTextPackType::TITLE, 0, source.title));
            track.addCdTextItem(CdTextEntry::text(CdTextPackType::PERFORMER, 0, source.performer));
        }
        toc.append(track);
    }
    return toc;
}

} // namespace disc
