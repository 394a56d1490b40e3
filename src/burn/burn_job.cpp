#include "burn/burn_job.h"

#include <cctype>

namespace burn {

SourceKind sourceKindOf(const std::string& path)
{
    if (path.size() < 4)
        return SourceKind::Other;
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ending == ".WAV")
        return SourceKind::Wave;
    if (ending == ".MP3")
        return SourceKind::Mp3;
    return SourceKind::Other;
}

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
