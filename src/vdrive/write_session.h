#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vdrive/cd_text_packs.h"
#include "vdrive/disc_layout.h"
#include "vdrive/sense.h"
#include "vdrive/session_report.h"

namespace vdrive {

class ImageSink;

// Where a blank medium allows a session to write.
struct SessionGeometry {
    int leadInStartLba = 0;       // first block of the lead-in (negative)
    int lastLeadOutStartLba = 0;  // the lead-out may start here at the latest
};

struct WriteProblem {
    Sense sense;
    std::string reason;
};

// A write at another address than the session allows next.
inline WriteProblem badAddress(std::string reason)
{
    return WriteProblem{sense::kInvalidAddressForWrite, std::move(reason)};
}

// Whether a 2,352-byte block holds anything but digital silence.
bool holdsAudio(std::span<const std::uint8_t> block);

// One write session on a blank medium: checks every WRITE(10) against what
// the session allows next and hands accepted program-area data to the image
// sink (none for a test write).
class WriteSession {
public:
    virtual ~WriteSession() = default;
    // data.size() is the transfer length of the command.
    virtual std::optional<WriteProblem> write(int lba, int blocks, std::span<const std::uint8_t> data) = 0;
    // Every block up to the end of the session has been received.
    virtual bool complete() const = 0;
    // The program area is whole and the lead-out begun: a host that stops
    // now leaves a disc that plays, with a short lead-out.
    virtual bool programAreaComplete() const { return complete(); }
    // Some block has been received.
    virtual bool started() const = 0;
    virtual DiscLayout layout() const = 0;
    virtual std::vector<CdTextPack> cdTextPacks() const { return {}; }
    virtual void fillReport(SessionReport& report) const = 0;
};

} // namespace vdrive
