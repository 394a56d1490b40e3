#include "disc/session_toc.h"

namespace disc {

Toc buildSessionToc(std::span<const SessionTrack> tracks, const std::string& albumTitle,
                    const std::string& albumArtist, bool withCdText)
{
    SessionDisc disc;
    disc.title = albumTitle;
    disc.performer = albumArtist;
    return buildSessionToc(tracks, disc, withCdText);
}

Toc buildSessionToc(std::span<const SessionTrack> tracks, const SessionDisc& disc, bool withCdText)
{
    Toc toc;
    if (disc.catalog)
        toc.setCatalog(*disc.catalog);
    if (withCdText) {
        toc.setCdTextLanguage(0, kEnglishLanguageCode);
        toc.addCdTextItem(0, CdTextEntry::text(CdTextPackType::TITLE, 0, disc.title));
        toc.addCdTextItem(0, CdTextEntry::text(CdTextPackType::PERFORMER, 0, disc.performer));
        if (!disc.songwriter.empty())
            toc.addCdTextItem(0, CdTextEntry::text(CdTextPackType::SONGWRITER, 0, disc.songwriter));
    }
    for (const auto& source : tracks) {
        Track track(TrackMode::AUDIO);
        track.setLength(Msf(source.frames));
        track.setPregap(Msf(source.pregap));
        if (source.isrc)
            track.setIsrc(*source.isrc);
        if (withCdText) {
            track.addCdTextItem(CdTextEntry::text(CdTextPackType::TITLE, 0, source.title));
            track.addCdTextItem(CdTextEntry::text(CdTextPackType::PERFORMER, 0, source.performer));
            if (!source.songwriter.empty())
                track.addCdTextItem(CdTextEntry::text(CdTextPackType::SONGWRITER, 0, source.songwriter));
        }
        toc.append(track);
    }
    return toc;
}

} // namespace disc
