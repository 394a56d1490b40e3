#include "burn/normalize_thread.h"

#include <optional>

#include "audio/peak_scan.h"
#include "burn/burn_job.h"
#include "burn/burn_messages.h"

namespace burn {

int NormalizeThread(BurnJob& job)
{
    audio::PeakScanJob scan{job.notifier(), job.texts, job.stopEvent, job.normalizeWorkDone,
                            job.normalizeWorkTotal, job.settings.normalize, job.settings.mp3Watchdog};
    for (BurnJobTrack& track : job.tracks) {
        if (track.leaveUnscaled || track.peakKnown)
            continue;
        const std::optional<audio::PeakDecision> decision = audio::scanPeak(track.fileType, track.path, scan);
        if (!decision)
            return -1;
        track.peak = decision->peak;
        track.leaveUnscaled = decision->leaveUnscaled;
        track.peakKnown = true;
    }
    base::Message done;
    done.id = kMsgNormalizeDone;
    job.notifier().post(std::move(done));
    return 0;
}

} // namespace burn
