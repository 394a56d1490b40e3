#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "disc/disc_codes.h"
#include "disc/toc.h"

namespace encode {

// MMC cue sheet: 8-byte entries, no header. Times are absolute disc times in
// binary (Toc position p is written as p + 150 frames).
inline constexpr std::size_t kCueEntryBytes = 8;
inline constexpr std::uint8_t kCueAdrPosition = 1;
inline constexpr std::uint8_t kCueAdrCatalog = 2;
inline constexpr std::uint8_t kCueAdrIsrc = 3;
inline constexpr std::uint8_t kCueLeadOutTrack = 0xAA;
inline constexpr std::uint8_t kCueDataFormAudio = 0x00;
inline constexpr std::uint8_t kCueDataFormLeadInOut = 0x01;
inline constexpr std::uint8_t kCueDataFormLeadInCdText = 0x41;

// Number of entries the Toc-based cue sheet has; the builder allocates
// exactly this many before filling them.
std::size_t countCueSheetEntries(const disc::Toc& toc);

// The cue sheet of a session-at-once write. Empty for a Toc without tracks.
std::vector<std::uint8_t> buildCueSheet(const disc::Toc& toc, bool withCdText);

// One track of a raw write, in frames: its length (with its own pre-gap),
// the pre-gap declared over the end of the track before it, and its own
// pre-gap (the audio of the track before its index 1, from a source that has
// one); with its ISRC when it has one.
struct RawCueTrack {
    std::int32_t frames = 0;
    std::int32_t pregap = 0;
    std::int32_t ownPregap = 0;
    std::optional<disc::Isrc> isrc;
};

// The cue sheet that drives the PQ encoder of a raw write: an audio disc
// without CD-TEXT or flags, tracks back to back, each track's index 0 its
// declared pre-gap before the end of the track before it plus its own
// pre-gap before its index 1; the ISRC pair before a track's first entry and
// the catalog pair before the lead-in, when given.
struct RawCueSheet {
    static constexpr std::size_t kCapacity = 2400; // 300 entries

    std::vector<std::uint8_t> bytes; // kCapacity bytes, zero behind the entries
    std::size_t length = 0;          // bytes of the entries written

    std::span<const std::uint8_t> entries() const { return std::span(bytes).first(length); }
};

// Length 0 when there is no track or the entries would not fit the capacity.
RawCueSheet buildRawCueSheet(std::span<const RawCueTrack> tracks,
                             const std::optional<disc::Catalog>& catalog = std::nullopt);

} // namespace encode
