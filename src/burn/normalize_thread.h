#pragma once

namespace burn {

class BurnJob;

// The normalisation pre-pass: scans the peak of every WAVE and MP3 track
// whose peak is not known and which is not marked leave-unscaled, storing
// the peak and the decision in the job's track, then posts 1225. Returns -1
// without posting when a scan failed (reported, stop event set) or stopped.
int NormalizeThread(BurnJob& job);

} // namespace burn
