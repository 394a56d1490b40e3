#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vdrive/disc_layout.h"

// The drive's own reading of an MMC cue sheet sent for a session-at-once
// write: 8-byte entries (CTL/ADR, TNO, INDEX, DATA FORM, SCMS, MIN, SEC,
// FRAME in binary), checked the way a recorder checks them.
namespace vdrive {

struct CueSheetLayout {
    DiscLayout layout;        // tracks and lead-out as LBAs
    bool cdTextInLeadIn = false; // lead-in entry with data form 41h
};

struct CueSheetCheck {
    std::optional<CueSheetLayout> layout;
    std::string problem;      // why the sheet is refused (for the session report)
};

// minTrackFrames: tracks (index 1 to the next track or the lead-out) shorter
// than this are refused.
CueSheetCheck checkCueSheet(std::span<const std::uint8_t> sheet, int minTrackFrames = 0);

} // namespace vdrive
