/*
 * Splits a CD title into artist and album and merges two sets of disc names field by field, the
 * first set winning.
 */
#include "import/disc_names.h"

#include "base/text_util.h"

namespace cdimport {

ArtistAndAlbum splitDiscTitle(std::string_view title)
{
    const std::size_t slash = title.find('/');
    // "/Live" has its slash first, so both fields become "/Live".
    if (slash == std::string_view::npos || slash == 0) {
        std::string whole = base::trim(title);
        return {whole, whole};
    }
    return {base::trim(title.substr(0, slash)), base::trim(title.substr(slash + 1))};
}

DiscNames withMissingNamesFrom(DiscNames names, const DiscNames& fallback)
{
    if (names.artist.empty())
        names.artist = fallback.artist;
    if (names.album.empty())
        names.album = fallback.album;
    for (const auto& [index, title] : fallback.trackTitles)
        names.trackTitles.emplace(index, title); // keeps an existing title
    return names;
}

} // namespace cdimport
