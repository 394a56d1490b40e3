#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/text_lookup.h"
#include "import/accuraterip_checksum.h"
#include "import/accuraterip_record.h"
#include "import/disc_extras.h"
#include "import/disc_toc.h"

// What a rip leaves beside its files: a .log a user can post (plain UTF-8)
// and a .cue that plays the files as the disc.
namespace cdimport {

struct RipTrackReport {
    int number = 0;              // on the disc
    std::string title;
    std::string file;            // the file name in the folder; empty when the track was not written
    std::uint32_t startBlock = 0;
    std::uint32_t endBlock = 0;
    std::uint32_t crc32 = 0;
    int rereadRuns = 0;
    std::string error;           // why the track failed; empty when it was written
    std::optional<AccurateRipChecksums> checksums;
    std::optional<AccurateRipVerdict> verdict;
};

struct RipReport {
    std::string program;          // "Sonatrix 0.1.0"
    std::string drive;
    int readOffset = 0;
    bool secure = false;
    int cacheKilobytes = 0;
    std::string format;           // "WAVE" or "FLAC"
    std::string artist;
    std::string album;
    std::uint32_t cddbId = 0;
    std::string musicBrainzId;
    std::optional<DiscToc> toc;
    DiscExtras extras;            // catalog, ISRCs, pre-gaps
    std::vector<RipTrackReport> tracks;
    std::vector<std::string> accurateRipLines; // the lookup's outcome, when there was one
    std::string summary;
};

// The .log text, its labels from the message table.
std::string ripLogText(const RipReport& report, const base::TextLookup& texts);
// The .cue text: one FILE per written track with its INDEX 01 at the file's
// start; a track's pre-gap (INDEX 00) lies at the end of the file before it,
// when that track was written.
std::string ripCueText(const RipReport& report);

// A track's verdict as the log states it: "Track 03: accurately ripped
// (confidence 12, v2)", "… not accurate (mismatch)", "… not in database".
std::string verdictText(const base::TextLookup& texts, int number, const AccurateRipVerdict& verdict);

} // namespace cdimport
