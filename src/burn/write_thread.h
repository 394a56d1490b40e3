#pragma once
#include <cstdint>
#include <string>

#include "disc/cd_audio.h"
#include "driver/cdr_driver.h"

namespace burn {

class BurnJob;

// The bytes of one write to the driver.
inline constexpr std::uint32_t kWriteUnitBytes = driver::kBlocksPerWrite * disc::kFrameBytes;

// The write thread: stores the job's layout in the driver, prepares and
// starts the disc, writes every track as exactly its frame count from the
// queued blocks (audio while the source supplies it, then silence), then
// finishes the disc. Reports through the job's notifier; ends on its own
// after success, after a failure (stop event set) or when it finds the stop
// event set.
void WriteThread(BurnJob& job);

// Clears the driver's layout and flags and fills them from the job.
void storeLayout(const BurnJob& job, driver::CDRDriver& driver);

// Cuts a text to at most maxBytes bytes without splitting a UTF-8 character.
std::string cutText(const std::string& text, std::size_t maxBytes);

} // namespace burn
