#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/manual_reset_event.h"
#include "base/text_lookup.h"
#include "device/scsi_transport.h"
#include "import/accuraterip_lookup.h"
#include "import/disc_toc.h"
#include "import/offset_scan.h"

// Finding the drive's read offset with a disc the AccurateRip database knows:
// the disc's record first, then each audio track read once (with range
// samples on either side) and its checksum slid over every offset.
namespace cdimport {

struct OffsetSearch {
    enum class Outcome { Found, NoMatch, NoAudio, NotInDatabase, LookupFailed, ReadFailed, Cancelled };
    Outcome outcome = Outcome::NoAudio;
    std::optional<OffsetFinding> finding;
    AccurateRipLookup lookup;       // the record's fetch
    std::uint32_t failedBlock = 0;  // ReadFailed: the first block of the run the reader refused
};

// Called once the record is in (0 tracks read) and after each track read.
using OffsetProgress = std::function<void(std::size_t tracksRead, std::size_t tracks)>;

OffsetSearch findDriveOffset(device::ScsiTransport& transport, const DiscToc& toc, const AccurateRipServer& server,
                             const base::ManualResetEvent* stop = nullptr, const OffsetProgress& progress = {},
                             int range = kMaxReadOffset);

// The search's outcome as the user reads it: the offset found, or why there
// is none (empty when it was cancelled).
std::string offsetSearchText(const OffsetSearch& search, const base::TextLookup& texts);

} // namespace cdimport
