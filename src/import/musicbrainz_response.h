#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "import/disc_names.h"

// The MusicBrainz web service's answer to a disc ID lookup (ws/2, JSON),
// read as outside input: any bytes give either releases or an error text.
namespace cdimport {

// One release that holds the disc: a candidate of the "Inexact Match" choice.
struct MusicBrainzRelease {
    std::string artist;    // the release's artist credit, as MusicBrainz joins it
    std::string album;     // the release's title
    std::string country;
    std::string date;
    std::string discId;    // the disc ID the medium lists; empty for a match by TOC only
    std::string releaseId;
    DiscNames names;       // disc artist, album and the medium's track titles by 0-based index

    friend bool operator==(const MusicBrainzRelease&, const MusicBrainzRelease&) = default;
};

struct MusicBrainzResult {
    std::vector<MusicBrainzRelease> releases; // in answer order; empty: no match
};

// What the answer is searched for: the disc ID, and for a match by TOC only
// the number of audio tracks.
struct MusicBrainzQuery {
    std::string discId;
    int audioTracks = 0;
};

// Each release with a medium whose disc list holds the ID (or, failing that,
// whose track count is the disc's) becomes a release of the result, named from
// that medium. A document that is not JSON, or not an object with a
// "releases" list, gives the parser's error text.
std::variant<MusicBrainzResult, std::string> readMusicBrainzAnswer(std::string_view json,
                                                                   const MusicBrainzQuery& query);

} // namespace cdimport
