#pragma once
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/block_sink.h"
#include "audio/normalize.h"
#include "audio/resampler.h"
#include "disc/cd_audio.h"

namespace audio {

// The producers' common block production: source audio, cut into pieces of
// one second of source audio, becomes one-second 44,100 Hz stereo blocks.
// Each piece is copied (44,100 Hz stereo), widened (mono: every sample to
// left and right) or widened and resampled (any other rate), then the whole
// payload is scaled by the track gain when one applies.
class BlockEmitter {
public:
    BlockEmitter(BlockSink& sink, TrackGain gain, std::chrono::milliseconds roomPoll);

    // Sets up the conversion from the source rate and channel count (1 or 2).
    // False when the rate cannot be converted.
    bool init(std::uint32_t sourceRate, int channels);

    // Bytes of one second of source audio: rate × channels × 2.
    std::size_t sourceBytesPerSecond() const { return std::size_t{rate_} * channels_ * 2; }
    std::size_t sourceValuesPerSecond() const { return std::size_t{rate_} * channels_; }

    // One full second of source audio as a BLOCK_DATA block. False when the
    // stop event was found set (nothing was appended) or memory ran out.
    bool emitData(std::span<const std::int16_t> piece);
    // The track's last block: the remaining partial second (possibly empty)
    // at the start of a silent payload.
    bool emitTrackEnd(std::span<const std::int16_t> partial);

    bool outOfMemory() const { return outOfMemory_; }

private:
    bool emit(BlockKind kind, std::span<const std::int16_t> piece);
    void convert(std::span<const std::int16_t> piece, std::span<std::int16_t> payload);

    BlockSink& sink_;
    TrackGain gain_;
    std::chrono::milliseconds roomPoll_;
    std::uint32_t rate_ = disc::kSampleRate;
    int channels_ = 2;
    bool resample_ = false;
    bool outOfMemory_ = false;
    Resampler resampler_;
    std::vector<std::int16_t> stereo_; // mono widened before resampling
};

// Output frames the resampler is asked for: trunc(frames × factor). A
// product that misses a whole number only by floating-point error (an
// uncommon rate such as 44,056 Hz) counts as that whole number, so that a
// full second always fills the whole block.
long outputFramesFor(long inputFrames, double factor);

} // namespace audio
