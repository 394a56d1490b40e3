#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/disc_names.h"

// The bodies of CDDB answers (query: 200, 211; read: 210), read as outside
// input: every field is bounded, any bytes give a result. Texts become UTF-8
// (protocol level 3 answers are ISO 8859-1; answers already in UTF-8 stay).
namespace cdimport {

// Field limits in bytes.
inline constexpr std::size_t kMaxMatchLine = 1023;
inline constexpr std::size_t kMaxCategory = 99;
inline constexpr std::size_t kMaxDiscIdText = 29;
inline constexpr std::size_t kMaxDiscTitle = 1023;

struct CddbMatch {
    std::string line;     // the whole match line
    std::string category;
    std::string discId;
    std::string artist;   // the disc title before its first "/" (the whole title without one)
    std::string title;    // the disc title after it

    friend bool operator==(const CddbMatch&, const CddbMatch&) = default;
};

struct CddbQueryResult {
    int status = 0;
    std::vector<CddbMatch> matches; // in response order
};

struct CddbTrackTitle {
    int track = 0;        // 0-based, as the response numbers it
    std::string title;

    friend bool operator==(const CddbTrackTitle&, const CddbTrackTitle&) = default;
};

struct CddbReadResult {
    int status = 0;
    std::optional<std::string> discTitle;
    std::vector<CddbTrackTitle> tracks; // one per track number, in the order they first appear

    bool empty() const { return !discTitle && tracks.empty(); }
};

// The status code: the first three characters of the body (after leading
// white space) as a number; nullopt when they are not three digits.
std::optional<int> cddbStatus(std::string_view body);
// The first line of the body (after leading white space), UTF-8, at most
// kMaxMatchLine bytes: the server's own words for a refusal.
std::string cddbStatusLine(std::string_view body);

// 200: the status line's rest is one match. 211: every complete line after
// the status line up to a line beginning with "." is a match. Other codes
// give no matches. A match line is "category disc-id disc title"; lines
// without a category and a disc ID are left out.
CddbQueryResult parseCddbQuery(std::string_view body);

// 210 only: DTITLE gives the disc title, TTITLEn the title of track n (both
// trimmed). A keyword on several lines is one value split over them (the
// CDDB database format's rule for long values): the parts are joined.
// Comments, empty lines and other keywords are skipped; a line beginning
// with "." ends the entry; a last line without its line end is not read.
CddbReadResult parseCddbRead(std::string_view body);

// The names a read gives: the disc title split into artist and album, each
// track entry as the title of the row with that index.
DiscNames cddbReadNames(const CddbReadResult& result);

} // namespace cdimport
