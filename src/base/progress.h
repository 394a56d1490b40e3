#pragma once
#include <cstdint>
#include <string>

#include "base/notifier.h"

// How progress travels from a worker to a window: a message whose wParam is
// the work done and lParam the work in all, in any unit the sender counts.
// The receiver turns the pair into tenths of a percent here, in one place.
namespace base {

void postProgress(Notifier& notifier, int id, std::int64_t done, std::int64_t total);

// done / total in tenths of a percent, 0 … 1,000 (a total of 0 counts as 1).
int perMille(std::int64_t done, std::int64_t total);
// "12.5%" of a per-mille value.
std::string percentText(int perMille);

} // namespace base
