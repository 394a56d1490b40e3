#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "import/accuraterip_checksum.h"
#include "import/accuraterip_disc.h"

// The AccurateRip database's record of a disc: one or more entries (one per
// pressing or drive group), each with the track count, the two disc
// identifiers and the CDDB ID, then per track a confidence, the track's
// checksum and the checksum used to find a drive's offset; integers are
// little-endian. The record comes from a server: it is outside input.
namespace cdimport {

inline constexpr std::size_t kAccurateRipEntryHeader = 13;
inline constexpr std::size_t kAccurateRipTrackBytes = 9;
// Larger answers are refused before they are parsed.
inline constexpr std::size_t kMaxAccurateRipRecord = 1 << 20;

struct AccurateRipTrackEntry {
    int confidence = 0;
    std::uint32_t checksum = 0;
    std::uint32_t offsetChecksum = 0;
};

struct AccurateRipEntry {
    std::uint32_t id1 = 0;
    std::uint32_t id2 = 0;
    std::uint32_t cddbId = 0;
    std::vector<AccurateRipTrackEntry> tracks;
};

// The entries; nullopt when the bytes are empty, larger than the limit, hold
// an entry with no track or more than 99, or end inside an entry.
std::optional<std::vector<AccurateRipEntry>> parseAccurateRipRecord(std::span<const std::uint8_t> bytes);

enum class AccurateRipStatus { Accurate, Mismatch, NotInDatabase };

struct AccurateRipVerdict {
    AccurateRipStatus status = AccurateRipStatus::NotInDatabase;
    int confidence = 0; // Accurate: the sum of the confidences of the entries that agree
    bool v2 = false;    // Accurate: the entries agreed with the v2 checksum (else with v1)
};

// Judges track `index` (0-based among the disc's audio tracks) against the
// entries that describe this disc (same track count and identifiers). Not
// in database: no such entry. Accurate: the v2 checksum (or else the v1)
// equals an entry's checksum with a confidence above 0.
AccurateRipVerdict judgeTrack(const std::vector<AccurateRipEntry>& entries, const AccurateRipDisc& disc,
                              std::size_t index, const AccurateRipChecksums& sums);

// The entries that describe this disc.
std::vector<const AccurateRipEntry*> entriesFor(const std::vector<AccurateRipEntry>& entries,
                                                const AccurateRipDisc& disc);

} // namespace cdimport
