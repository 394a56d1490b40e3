#include "burn/normalize_thread.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "audio/loudness.h"
#include "audio/segment_producer.h"
#include "audio/peak_scan.h"
#include "base/progress.h"
#include "burn/burn_job.h"
#include "burn/burn_messages.h"

namespace burn {

namespace {

// How the pre-passes decode a track: as its producer will.
audio::ProducerOptions segmentOptions(const BurnJob& job)
{
    audio::ProducerOptions options;
    options.mp3Watchdog = job.settings.mp3Watchdog;
    options.resampler = job.settings.resampler;
    return options;
}

// Shows the dialog a track's measure while the others are still measured.
void postMeasure(BurnJob& job, int number, const audio::LoudnessMeasure& measure)
{
    base::Message m;
    m.id = kMsgTrackLoudness;
    m.payload = TrackLoudness{number, measure};
    job.notifier().post(std::move(m));
}

// The loudness pre-pass: each track measured (a measurement a row kept from
// an earlier burn is used again for track loudness), then the gains; each
// track's loudness and gain go to the log.
int measureLoudness(BurnJob& job)
{
    const bool album = job.settings.normalizeMode == audio::NormalizeMode::AlbumLoudness;
    const double target = std::clamp(job.settings.loudnessTarget, audio::kMinLoudnessTarget, audio::kMaxLoudnessTarget);
    audio::ProducerReports reports{job.notifier(), job.texts};
    const audio::ProducerOptions options = segmentOptions(job);
    std::vector<std::unique_ptr<audio::LoudnessMeter>> meters;
    std::uint64_t done = 0;
    for (std::size_t i = 0; i < job.tracks.size(); ++i) {
        BurnJobTrack& track = job.tracks[i];
        if (!track.loudness || album) {
            auto meter = std::make_unique<audio::LoudnessMeter>();
            if (!meter->ok() || !audio::measureTrack(track.fileType, track.path, track.segment, track.byteLength,
                                                     *meter, job.stopEvent, reports, options))
                return -1;
            track.loudness = meter->result();
            meters.push_back(std::move(meter));
        }
        postMeasure(job, static_cast<int>(i + 1), *track.loudness);
        done += track.byteLength;
        base::postProgress(job.notifier(), audio::kMsgNormalizeProgress, static_cast<std::int64_t>(done),
                           static_cast<std::int64_t>(std::max<std::uint64_t>(job.totalBytes, 1)));
    }
    double albumGain = 0;
    if (album) {
        std::vector<audio::LoudnessMeter*> all;
        double peak = -100;
        for (std::size_t i = 0; i < meters.size(); ++i) {
            all.push_back(meters[i].get());
            peak = std::max(peak, job.tracks[i].loudness->truePeak);
        }
        albumGain = audio::loudnessGainDb(audio::LoudnessMeter::integratedOf(all), peak, target);
    }
    for (std::size_t i = 0; i < job.tracks.size(); ++i) {
        BurnJobTrack& track = job.tracks[i];
        track.loudnessGainDb =
            album ? albumGain : audio::loudnessGainDb(track.loudness->integrated, track.loudness->truePeak, target);
        base::postLog(job.notifier(),
                      job.texts.format(kTextLoudnessLine, static_cast<int>(i + 1), track.loudness->integrated,
                                       track.loudness->truePeak, *track.loudnessGainDb),
                      base::LogKind::Information);
    }
    return 0;
}

} // namespace

int NormalizeThread(BurnJob& job)
{
    if (job.settings.normalizeMode != audio::NormalizeMode::Peak) {
        if (measureLoudness(job) != 0)
            return -1;
        base::Message done;
        done.id = kMsgNormalizeDone;
        job.notifier().post(std::move(done));
        return 0;
    }
    audio::PeakScanJob scan{job.notifier(), job.texts, job.stopEvent, job.normalizeWorkDone,
                            job.normalizeWorkTotal, job.settings.normalize, job.settings.mp3Watchdog};
    for (BurnJobTrack& track : job.tracks) {
        if (track.leaveUnscaled || track.peakKnown)
            continue;
        // A cue album track is scanned as the part of its file it is.
        const std::optional<audio::PeakDecision> decision =
            track.segment ? audio::scanSegmentPeak(track.fileType, track.path, *track.segment, track.byteLength,
                                                   job.stopEvent, {job.notifier(), job.texts}, segmentOptions(job),
                                                   job.settings.normalize)
                          : audio::scanPeak(track.fileType, track.path, scan);
        if (!decision)
            return -1;
        if (track.segment) {
            job.normalizeWorkDone += track.byteLength;
            base::postProgress(job.notifier(), audio::kMsgNormalizeProgress,
                               static_cast<std::int64_t>(job.normalizeWorkDone),
                               static_cast<std::int64_t>(std::max<std::uint64_t>(job.normalizeWorkTotal, 1)));
        }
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
