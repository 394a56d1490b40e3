/*
 * Keeps a burn job's byte totals and scan work in step with its track list as tracks are added or
 * resized.
 */
#include "burn/burn_job.h"

namespace burn {

BurnJob::BurnJob(const base::TextLookup& lookup, BurnSettings burnSettings)
    : texts(lookup), settings(burnSettings)
{
}

void BurnJob::addTrack(BurnJobTrack track)
{
    totalBytes += track.byteLength;
    // Only tracks with an unknown peak that are to be scaled count as scan work;
    // normalizeWorkTotal mirrors that sum.
    if (!track.peakKnown && !track.leaveUnscaled) {
        bytesToScan_ += track.byteLength;
        normalizeWorkTotal = bytesToScan_;
    }
    tracks.push_back(std::move(track));
}

void BurnJob::setTrackBytes(std::size_t i, std::uint32_t byteLength)
{
    BurnJobTrack& track = tracks.at(i);
    // The old length is used before it is overwritten: a total of 1,000 with this track at 400,
    // resized to 300, gives 900.
    totalBytes = totalBytes - track.byteLength + byteLength;
    if (!track.peakKnown && !track.leaveUnscaled) {
        bytesToScan_ = bytesToScan_ - track.byteLength + byteLength;
        normalizeWorkTotal = bytesToScan_;
    }
    track.byteLength = byteLength;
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
