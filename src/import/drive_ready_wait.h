#pragma once
#include <chrono>
#include <functional>

#include "base/manual_reset_event.h"
#include "device/scsi_transport.h"
#include "base/pacer.h"

// Waiting for a reader that is spinning a disc up: after a load or a tray
// close a drive answers NOT READY (becoming ready, or an operation in
// progress) for a few seconds, and a command sent then is not a failure but
// too early.
namespace cdimport {

enum class DriveWait {
    Ready,     // TEST UNIT READY answered GOOD
    NotReady,  // another answer (no disc, an error): the caller goes on and meets it
    TimedOut,  // still spinning up after the limit
    Cancelled, // the cancel event was set
};

inline constexpr std::chrono::seconds kDriveReadyLimit{60};
inline constexpr std::chrono::milliseconds kDriveReadyPoll{200};

// Polls TEST UNIT READY while the drive answers 2/04/01 or 2/04/07 (a UNIT
// ATTENTION is taken and asked again), at most kDriveReadyLimit. onWaiting
// is called once, at the first NOT READY answer, so that the front end can
// say "waiting for the drive".
DriveWait waitForDrive(device::ScsiTransport& transport, base::Pacer& pacer, const base::ManualResetEvent* cancel,
                       const std::function<void()>& onWaiting = {});

// One look without waiting: whether the drive answers 2/04/01 or 2/04/07 now
// (a UNIT ATTENTION is taken and asked again).
bool driveSpinningUp(device::ScsiTransport& transport);

} // namespace cdimport
