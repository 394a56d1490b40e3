#pragma once
#include <cstdint>
#include <span>

// Volume normalisation: the decision taken from a track's peak, the gain,
// and its application to the samples the producers emit.
namespace audio {

// The settings involved, with their defaults ("bNormalize", "normalizeRatio",
// "minRatio", "maxRatio", "NormalizeAdvance").
struct NormalizeSettings {
    bool normalize = true;     // "bNormalize"
    int normalizeRatio = 97;   // target peak, percent of full scale
    int minRatio = 90;         // band of peaks left alone: low end, percent
    int maxRatio = 99;         // high end, percent
    bool advance = true;       // "NormalizeAdvance": scale tracks outside the band
};

// What a peak scan stores for a track.
struct PeakDecision {
    int peak = 32767;          // 1 … 32,767
    bool leaveUnscaled = true; // the producer does not scale the track
};

// From the smallest and largest sample value seen (both starting at 0):
// peak16 = max(|smallest|, largest) as a signed 16-bit value; 0 and -32,768
// are stored as 32,767; the track is scaled when peak16 lies outside
// [minRatio × 32,767 / 100, maxRatio × 32,767 / 100] and advance is on.
PeakDecision decidePeak(int smallest, int largest, const NormalizeSettings& settings);

// Running smallest and largest value of the samples scanned so far.
struct PeakTracker {
    int smallest = 0;
    int largest = 0;
    void scan(std::span<const std::int16_t> samples);
};

// The gain a producer applies to one track: none unless normalisation is on
// and the track is not marked leave-unscaled.
struct TrackGain {
    bool apply = false;
    double gain = 1.0;
};

// gain = (normalizeRatio / 100.0 × 32,767.0) / peak.
double normalizeGain(int normalizeRatio, int peak);
TrackGain trackGain(const NormalizeSettings& settings, int peak, bool leaveUnscaled);

// s → trunc(s × gain + 0.5), saturated to -32,768 … 32,767 (a gain above
// full scale must not wrap a loud sample around to the other sign).
void applyGain(std::span<std::int16_t> samples, double gain);


} // namespace audio
