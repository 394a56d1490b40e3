/*
 * Feeds each track of the job, in order, through the audio producers into the job's block queue,
 * then appends one stream-end block. Each track's gain comes from the normalise settings and its
 * peak, unless a loudness gain was chosen for it. A track with a segment produces only that
 * segment. Any failure stops the loop and returns -1 without appending the end block.
 */
#include "burn/decode_dispatch_thread.h"

#include <cmath>

#include "audio/producers.h"
#include "burn/burn_job.h"
#include "burn/burn_messages.h"

namespace burn {

namespace {

constexpr std::chrono::milliseconds kStreamEndRoomPoll{100};

} // namespace

bool produceJobTrack(BurnJob& job, const BurnJobTrack& track, audio::BlockSink& sink)
{
    audio::ProducerReports reports{job.notifier(), job.texts};
    audio::ProducerOptions options;
    options.gain = audio::trackGain(job.settings.normalize, track.peak, track.leaveUnscaled);
    options.mp3Watchdog = job.settings.mp3Watchdog;
    options.resampler = job.settings.resampler;
    // The loudness gain in dB becomes a linear factor, so -6 dB gives 10^(-0.3), about 0.501.
    if (track.loudnessGainDb)
        options.gain = {true, std::pow(10.0, *track.loudnessGainDb / 20.0)};
    if (track.segment)
        return audio::produceSegment(track.fileType, track.path, *track.segment, sink, reports, options);
    return audio::produceTrack(track.fileType, track.path, sink, reports, options);
}

int DecodeDispatchThread(BurnJob& job)
{
    for (const BurnJobTrack& track : job.tracks)
        if (!produceJobTrack(job, track, job.queue))
            return -1;
    // The end block also needs room in the queue, checked every 100 ms.
    if (!audio::waitForRoom(job.queue, kStreamEndRoomPoll))
        return -1;
    auto end = audio::PcmBlock::make(audio::BLOCK_STREAM_END);
    // When the end block cannot be allocated, the stop event is set and the error is posted before
    // returning -1.
    if (!end) {
        job.stopEvent.set();
        audio::postBurnError(job.notifier(), job.texts.text(audio::kTextCantAllocMemory));
        return -1;
    }
    job.queue.append(std::move(end));
    return 0;
}

} // namespace burn
