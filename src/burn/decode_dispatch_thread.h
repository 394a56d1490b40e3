#pragma once

namespace audio {
class BlockSink;
}

namespace burn {

class BurnJob;
struct BurnJobTrack;

// The decode thread: runs each track's producer in order into the job's
// queue, then queues the end of the stream. 0 when every track was produced,
// -1 when a producer failed (it reported why and set the stop event) or the
// stop event was found set.
int DecodeDispatchThread(BurnJob& job);

// One track of the job through its producer into a sink, with the job's
// settings (the gain of its peak, the decoder's options): the one place that
// decides how a track sounds, so that the verify after the burn makes the
// very samples the burn wrote. The producer's result.
bool produceJobTrack(BurnJob& job, const BurnJobTrack& track, audio::BlockSink& sink);

} // namespace burn
