#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/manual_reset_event.h"
#include "base/recording_notifier.h"
#include "base/text_lookup.h"
#include "device/pass_through_transport.h"
#include "driver/cdr_driver.h"
#include "support/virtual_pacer.h"
#include "vdrive/virtual_drive.h"

namespace drivere2e {

// The byte at offset `byte` of frame `frame` of track `track` (0-based):
// distinct per track and position, so misplaced or lost frames show.
std::uint8_t patternByte(int track, std::int64_t frame, std::size_t byte);
// The 2,352 pattern bytes of one frame.
void fillPatternFrame(int track, std::int64_t frame, std::uint8_t* out);

struct TrackSpec {
    std::int32_t frames = 0;
    std::string title;
    std::string performer;
};

// A virtual recorder on a pass-through transport (through the transport's
// test seam), images recorded into a folder.
class VirtualRecorder {
public:
    VirtualRecorder(const std::filesystem::path& imageFolder, vdrive::VirtualDriveConfig config);
    vdrive::VirtualDrive& drive() { return *drive_; }
    device::PassThroughTransport& transport() { return *transport_; }
    static vdrive::VirtualDriveConfig blankCdR(const std::filesystem::path& imageFolder);

private:
    std::unique_ptr<vdrive::VirtualDrive> drive_;
    std::unique_ptr<device::PassThroughTransport> transport_;
};

// What the write thread does with a driver, without the decoding: store the
// layout, call the four operations and write every track in units of 25
// frames (a last shorter unit where a track's length is not a multiple of 25).
struct HarnessResult {
    enum class Stage { GetSessionInfo, StartDAO, WriteData, FinishDAO, Done } failedAt = Stage::Done;
    std::string errorText;
    std::int32_t framesWritten = 0;
    bool ok() const { return failedAt == Stage::Done; }
};

struct HarnessOptions {
    bool simulate = false;
    bool burnProof = false;
    bool cdText = false;
    int burnSpeed = 0;
    std::string albumTitle = "Album";
    std::string albumPerformer = "Artist";
    // Sets the stop event before this write unit (counted from 0); -1 never.
    int stopBeforeUnit = -1;
};

HarnessResult runWriteThread(driver::CDRDriver& drv, const std::vector<TrackSpec>& tracks, const HarnessOptions& options,
                             base::Notifier& window, base::ManualResetEvent& stop);

// A recorded image read back.
struct RecordedImage {
    std::string cue;
    std::vector<std::uint8_t> bin;
    std::vector<std::uint8_t> sub;  // empty for session-at-once writes
    std::vector<std::uint8_t> cdt;  // empty without CD-TEXT
};
RecordedImage readImage(const std::filesystem::path& cueFile);

// Lines of a cue sheet file that match a prefix (after leading blanks), with the prefix removed.
std::vector<std::string> cueValues(const std::string& cue, const std::string& keyword);

} // namespace drivere2e
