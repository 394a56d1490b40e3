#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "audio/block_sink.h"
#include "audio/producers.h"
#include "audio/segment_producer.h"

// Loudness normalisation (EBU R 128 through libebur128): integrated loudness
// and true peak of the audio a track is burned as, and the gain that brings
// it to a target without lifting the true peak above -1 dBTP.
namespace audio {

// "NormalizeMode": 0 by peaks, 1 each track to the target, 2 the album as a
// whole to the target (one gain for every track).
enum class NormalizeMode : int { Peak = 0, TrackLoudness = 1, AlbumLoudness = 2 };

inline constexpr int kMinLoudnessTarget = -30;  // "LoudnessTarget", LUFS
inline constexpr int kMaxLoudnessTarget = -5;
inline constexpr int kDefaultLoudnessTarget = -18;
inline constexpr double kTruePeakCeiling = -1.0; // dBTP

// What a measurement found.
struct LoudnessMeasure {
    double integrated = -70.0;  // LUFS; -70 or below for silence
    double truePeak = -100.0;   // dBTP
};

// Measures 44,100 Hz stereo audio as it is added.
class LoudnessMeter {
public:
    LoudnessMeter();
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    bool ok() const;
    // Interleaved stereo samples.
    bool add(std::span<const std::int16_t> samples);
    LoudnessMeasure result() const;
    // The integrated loudness of several meters' audio taken together.
    static double integratedOf(std::span<LoudnessMeter* const> meters);

private:
    struct State;  // libebur128's state
    std::unique_ptr<State> state_;
};

// The gain (in dB) that brings a loudness to the target, lowered so that the
// true peak ends at -1 dBTP at most. 0 for silence.
double loudnessGainDb(double integrated, double truePeak, double target);

// Measures a track as the producer would deliver it (decoded, converted,
// scaled by nothing), into meter: its first byteLength bytes, what is burned
// of it. Returns as produceTrack does; failures are reported the same way
// (1227).
bool measureTrack(FileType type, const std::filesystem::path& path, const std::optional<SourceSegment>& segment,
                  std::uint64_t byteLength, LoudnessMeter& meter, base::ManualResetEvent& stop, const ProducerReports& reports,
                  const ProducerOptions& options);

} // namespace audio
