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
    std::string catalog;      // 13 digits, or empty
};

struct CueSheetCheck {
    std::optional<CueSheetLayout> layout;
    std::string problem;      // why the sheet is refused (for the session report)
};

CueSheetCheck checkCueSheet(std::span<const std::uint8_t> sheet);

} // namespace vdrive
