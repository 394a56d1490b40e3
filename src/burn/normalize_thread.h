#pragma once
#include "audio/loudness.h"

namespace burn {

class BurnJob;

// The normalisation pre-pass: scans the peak of every WAVE and MP3 track
// whose peak is not known and which is not marked leave-unscaled, storing
// the peak and the decision in the job's track, then posts 1225. Returns -1
// without posting when a scan failed (reported, stop event set) or stopped.
// In a loudness mode it measures every track instead (message 4257 with a
// TrackLoudness for each), stores the measures and the gains in the job's
// tracks, and then posts 1225.
int NormalizeThread(BurnJob& job);

// The payload of message 4257: what the loudness pre-pass measured of a track.
struct TrackLoudness {
    int number = 0;  // 1-based
    audio::LoudnessMeasure measure;
};

} // namespace burn
