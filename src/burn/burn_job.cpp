#include "burn/burn_job.h"

namespace burn {

BurnJob::BurnJob(const base::TextLookup& lookup, BurnSettings burnSettings)
    : texts(lookup), settings(burnSettings)
{
}

void BurnJob::addTrack(BurnJobTrack track)
{
    totalBytes += track.byteLength;
    if (!track.peakKnown && !track.leaveUnscaled) {
        bytesToScan_ += track.byteLength;
        normalizeWorkTotal = bytesToScan_;
    }
    tracks.push_back(std::move(track));
}

std::int64_t BurnJob::totalFrames() const
{
    std::int64_t frames = 0;
    for (const auto& t : tracks)
        frames += t.frames();
    return frames;
}

base::Notifier& BurnJob::notifier() const
{
    if (notify)
        return *notify;
    return silent_;
}

} // namespace burn
