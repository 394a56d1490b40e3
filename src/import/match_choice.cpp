/*
 * Builds the rows and header texts of the "Inexact Match" choice, either from CDDB matches or from
 * MusicBrainz releases, with one row per candidate in input order. Both builders take the caption
 * from the dialog's section of the texts. The MusicBrainz builder folds two fields into each of
 * its last two columns.
 */
#include "import/match_choice.h"

#include "import/import_messages.h"

namespace cdimport {

namespace {

constexpr const char* kSection = "INEXACT_MATCH_DIALOG";
std::string caption(const base::TextLookup& texts)
{
    return texts.controlText(kSection, "Title");
}

// The non-empty parts joined with the separator.
std::string joined(const std::string& first, const std::string& second, const char* separator)
{
    // Country "GB" with an empty date gives "GB"; "GB" and "1999" give "GB 1999"; two empty parts
    // give an empty cell.
    if (first.empty() || second.empty())
        return first + second;
    return first + separator + second;
}

} // namespace

MatchChoice cddbMatchChoice(const std::vector<CddbMatch>& matches, const base::TextLookup& texts)
{
    MatchChoice choice;
    choice.caption = caption(texts);
    choice.columns = {texts.text(kTextGenreColumn), texts.text(kTextArtistColumn), texts.text(kTextAlbumColumn),
                      texts.text(kTextDiscIdColumn)};
    for (const CddbMatch& m : matches)
        choice.rows.push_back({m.category, m.artist, m.title, m.discId});
    return choice;
}

MatchChoice musicBrainzChoice(const std::vector<MusicBrainzRelease>& releases, const base::TextLookup& texts)
{
    MatchChoice choice;
    choice.caption = caption(texts);
    choice.columns = {texts.text(kTextArtistColumn), texts.text(kTextAlbumColumn), texts.text(kTextCountryDateColumn),
                      texts.text(kTextReleaseColumn)};
    for (const MusicBrainzRelease& r : releases)
        choice.rows.push_back({r.artist, r.album, joined(r.country, r.date, " "), joined(r.discId, r.releaseId, " / ")});
    return choice;
}

} // namespace cdimport
