#pragma once
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/block_sink.h"
#include "audio/normalize.h"
#include "audio/resampler.h"
#include "audio/soxr_resampler.h"
#include "disc/cd_audio.h"

namespace audio {

// The producers' common block production: source audio, cut into pieces of
// one second of source audio, becomes one-second 44,100 Hz stereo blocks.
// At 44,100 Hz each piece is copied (stereo) or widened (mono: every sample
// to left and right) into a block of its own. At any other rate the pieces
// are widened and resampled as one stream: a block is made whenever a whole
// second of converted audio is at hand, and the track's last block takes
// the rest, with what the converter still holds. The whole payload is then
// scaled by the track gain when one applies.
class BlockEmitter {
public:
    BlockEmitter(BlockSink& sink, TrackGain gain, std::chrono::milliseconds roomPoll,
                 ResamplerKind converter = ResamplerKind::Linear);

    // Sets up the conversion from the source rate and channel count (1 or 2).
    // False when the rate cannot be converted or memory ran out.
    bool init(std::uint32_t sourceRate, int channels);

    // Bytes of one second of source audio: rate × channels × 2.
    std::size_t sourceBytesPerSecond() const { return std::size_t{rate_} * channels_ * 2; }
    std::size_t sourceValuesPerSecond() const { return std::size_t{rate_} * channels_; }

    // One full second of source audio, as a BLOCK_DATA block (resampled: the
    // whole seconds converted so far). False when the stop event was found
    // set or memory ran out.
    bool emitData(std::span<const std::int16_t> piece);
    // The track's last audio (a partial second, possibly empty): its
    // BLOCK_TRACK_END block holds it at the start of a silent payload.
    bool emitTrackEnd(std::span<const std::int16_t> partial);

    bool outOfMemory() const { return outOfMemory_; }

private:
    bool emit(BlockKind kind, std::span<const std::int16_t> piece);
    void fillPayload(std::span<const std::int16_t> piece, std::span<std::int16_t> payload) const;
    bool resample(std::span<const std::int16_t> piece);
    bool flush();
    bool emitConvertedSeconds();

    BlockSink& sink_;
    TrackGain gain_;
    std::chrono::milliseconds roomPoll_;
    std::uint32_t rate_ = disc::kSampleRate;
    int channels_ = 2;
    bool resample_ = false;
    bool outOfMemory_ = false;
    ResamplerKind converter_;
    Resampler resampler_;
    SoxrResampler soxr_;
    std::vector<std::int16_t> stereo_;    // mono widened before resampling
    std::vector<std::int16_t> converted_; // resampled audio not yet in a block
};

} // namespace audio
