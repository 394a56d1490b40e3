#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "device/scsi_transport.h"
#include "import/disc_toc.h"

// What a rip's .cue names besides the table of contents, read from the
// disc's sub-channel: the catalog number (READ SUB-CHANNEL 02h), each
// track's ISRC (03h), and where each track's pre-gap starts (the Q
// sub-channel of READ CD before the track's index 1). A drive that refuses
// these reads leaves them unknown.
namespace cdimport {

struct DiscExtras {
    std::string catalog;                            // 13 digits; empty when the disc has none
    std::map<int, std::string> isrc;                // by track number
    std::map<int, std::uint32_t> pregapStart;       // by track number: the first block of index 0
};

// Reads the extras of the audio tracks.
DiscExtras readDiscExtras(device::ScsiTransport& transport, const DiscToc& toc);

} // namespace cdimport
