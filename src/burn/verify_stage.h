#pragma once
#include <cstdint>

namespace driver {
class CDRDriver;
}

namespace burn {

class BurnJob;

enum class VerifyResult { Verified, Failed, Stopped };

// The verify after a real write, on the write thread once the recorder has
// flushed its cache and before the tray opens: reads every track back
// through the driver's recorder (READ CD at the maximum read speed) and
// compares it sample for sample with what the producers make of its source
// again, so that no copy of the audio is kept.
//
// The disc's samples lie shifted against the sources by the recorder's
// combined write and read offset: it is found first, on the first track whose
// middle second has content (a window that matches exactly within ±5,000
// samples), and every track is compared at it; only samples that the offset
// pushes past either end of the disc are not compared.
//
// Tracks start at firstLba, one after the other; leadOutLba is the first
// block after the last track. Posts kMsgVerifyTrack for each track and
// kMsgVerifyProgress as it goes; on success kMsgVerified with the outcome
// line (also logged). A difference, a read error, a source that cannot be
// produced again or an offset that cannot be found post 1227 and set the
// stop event (Failed). A set stop event ends it without a report (Stopped).
VerifyResult verifyDisc(BurnJob& job, driver::CDRDriver& driver, std::int32_t firstLba, std::int32_t leadOutLba);

} // namespace burn
