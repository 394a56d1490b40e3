#include "burn/decode_dispatch_thread.h"

#include "audio/producers.h"
#include "burn/burn_job.h"
#include "burn/burn_messages.h"

namespace burn {

namespace {

constexpr std::chrono::milliseconds kStreamEndRoomPoll{100};

// A track whose file no producer reads keeps its place on the disc as
// silence, so that the tracks after it stay in step with the writer.
bool produceSilentTrack(BurnJob& job)
{
    if (!audio::waitForRoom(job.queue, kStreamEndRoomPoll))
        return false;
    auto block = audio::PcmBlock::make(audio::BLOCK_TRACK_END);
    if (!block) {
        job.stopEvent.set();
        audio::postBurnError(job.notifier(), job.texts.text(audio::kTextCantAllocMemory));
        return false;
    }
    job.queue.append(std::move(block));
    return true;
}

bool produceTrack(BurnJob& job, const BurnJobTrack& track)
{
    audio::ProducerReports reports{job.notifier(), job.texts};
    audio::ProducerOptions options;
    options.gain = audio::trackGain(job.settings.normalize, track.peak, track.leaveUnscaled);
    options.mp3Watchdog = job.settings.mp3Watchdog;
    switch (sourceKindOf(track.path)) {
    case SourceKind::Wave:
        return audio::produceWaveTrack(track.path, job.queue, reports, options);
    case SourceKind::Mp3:
        return audio::produceMp3Track(track.path, job.queue, reports, options);
    case SourceKind::Other:
        break;
    }
    return produceSilentTrack(job);
}

} // namespace

int DecodeDispatchThread(BurnJob& job)
{
    for (const BurnJobTrack& track : job.tracks)
        if (!produceTrack(job, track))
            return -1;
    if (!audio::waitForRoom(job.queue, kStreamEndRoomPoll))
        return -1;
    auto end = audio::PcmBlock::make(audio::BLOCK_STREAM_END);
    if (!end) {
        job.stopEvent.set();
        audio::postBurnError(job.notifier(), job.texts.text(audio::kTextCantAllocMemory));
        return -1;
    }
    job.queue.append(std::move(end));
    return 0;
}

} // namespace burn
