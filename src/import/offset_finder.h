#pragma once
#include <optional>
#include <string>

#include "base/manual_reset_event.h"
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

OffsetSearch findDriveOffset(device::ScsiTransport& transport, const DiscToc& toc, const AccurateRipServer& server,
                             const base::ManualResetEvent* stop = nullptr, int range = kMaxReadOffset);

} // namespace cdimport
