#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/text_lookup.h"
#include "import/cddb_response.h"
#include "import/musicbrainz_response.h"

// The "Inexact Match" choice: several CDDB matches or MusicBrainz releases
// for one disc, one of which the user picks.
namespace cdimport {

struct MatchChoice {
    std::string caption;                        // "Inexact Match"
    std::vector<std::string> columns;           // header texts
    std::vector<std::vector<std::string>> rows; // one per candidate, in answer order
};

// Asks the user to pick a candidate (the front end's choice dialog, the
// terminal, or a test's script). The first row is the one offered.
class MatchChooser {
public:
    virtual ~MatchChooser() = default;
    // The index of the chosen row; nullopt when the user cancelled.
    virtual std::optional<std::size_t> choose(const MatchChoice& choice) = 0;
};

// Columns 222 "Genre", 223 "Artist", 224 "Album", 225 "Disc ID".
MatchChoice cddbMatchChoice(const std::vector<CddbMatch>& matches, const base::TextLookup& texts);
// Columns 223 "Artist", 224 "Album", 3506 "Country / Date", 3507 "Disc ID / Release ID".
MatchChoice musicBrainzChoice(const std::vector<MusicBrainzRelease>& releases, const base::TextLookup& texts);

} // namespace cdimport
