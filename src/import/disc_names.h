#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// The names of a disc and its tracks, from whichever source found them
// (Cdplayer.ini, the disc's CD-TEXT, CDDB, MusicBrainz). Texts are UTF-8.
namespace cdimport {

// The longest artist, album or track title kept, in bytes of UTF-8.
inline constexpr std::size_t kMaxNameBytes = 255;

struct DiscNames {
    std::string artist;
    std::string album;
    std::map<int, std::string> trackTitles; // by 0-based track index; never empty texts

    bool empty() const { return artist.empty() && album.empty() && trackTitles.empty(); }
    friend bool operator==(const DiscNames&, const DiscNames&) = default;
};

struct ArtistAndAlbum {
    std::string artist;
    std::string album;
};

// A disc title "artist / album" split at its first "/" when that is not its
// first character, both parts trimmed; without such a "/", both are the
// whole title (trimmed).
ArtistAndAlbum splitDiscTitle(std::string_view title);

// The names with every field they lack (disc artist, album, each track's
// title) taken from `fallback`: what Cdplayer.ini named stays, the disc's
// CD-TEXT fills the rest.
DiscNames withMissingNamesFrom(DiscNames names, const DiscNames& fallback);

} // namespace cdimport
