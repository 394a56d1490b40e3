#pragma once

namespace burn {

class BurnJob;

// The decode thread: runs each track's producer in order into the job's
// queue, then queues the end of the stream. 0 when every track was produced,
// -1 when a producer failed (it reported why and set the stop event) or the
// stop event was found set.
int DecodeDispatchThread(BurnJob& job);

} // namespace burn
