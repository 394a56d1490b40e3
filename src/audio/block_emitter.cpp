#include "audio/block_emitter.h"
#include "disc/cd_audio.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace audio {

long outputFramesFor(long inputFrames, double factor)
{
    const double exact = static_cast<double>(inputFrames) * factor;
    const double nearest = std::round(exact);
    if (std::fabs(exact - nearest) < 1e-6)
        return static_cast<long>(nearest);
    return static_cast<long>(std::trunc(exact));
}

BlockEmitter::BlockEmitter(BlockSink& sink, TrackGain gain, std::chrono::milliseconds roomPoll)
    : sink_(sink), gain_(gain), roomPoll_(roomPoll)
{
}

bool BlockEmitter::init(std::uint32_t sourceRate, int channels)
{
    if (sourceRate == 0 || channels < 1 || channels > 2)
        return false;
    rate_ = sourceRate;
    channels_ = channels;
    resample_ = sourceRate != disc::kSampleRate;
    if (resample_) {
        if (!resampler_.Initialise(static_cast<double>(disc::kSampleRate) / sourceRate, 2, 1.0))
            return false;
        try {
            if (channels_ == 1)
                stereo_.assign(std::size_t{rate_} * 2, 0);
        } catch (const std::bad_alloc&) {
            outOfMemory_ = true;
            return false;
        }
    }
    return true;
}

void BlockEmitter::convert(std::span<const std::int16_t> piece, std::span<std::int16_t> payload)
{
    const std::size_t frames = piece.size() / static_cast<std::size_t>(channels_);
    if (!resample_) {
        if (channels_ == 2) {
            std::copy_n(piece.begin(), std::min(piece.size(), payload.size()), payload.begin());
        } else {
            const std::size_t n = std::min(frames, payload.size() / 2);
            for (std::size_t i = 0; i < n; ++i)
                payload[2 * i] = payload[2 * i + 1] = piece[i];
        }
        return;
    }
    std::span<const std::int16_t> stereo = piece.first(frames * 2 <= piece.size() ? frames * 2 : 0);
    if (channels_ == 1) {
        if (stereo_.size() < frames * 2)
            stereo_.resize(frames * 2);
        for (std::size_t i = 0; i < frames; ++i)
            stereo_[2 * i] = stereo_[2 * i + 1] = piece[i];
        stereo = std::span<const std::int16_t>(stereo_).first(frames * 2);
    }
    long inputFrames = static_cast<long>(frames);
    const long outputFrames = std::min<long>(outputFramesFor(inputFrames, resampler_.factor()),
                                             static_cast<long>(payload.size() / 2));
    resampler_.Convert(inputFrames, outputFrames, stereo, payload);
}

bool BlockEmitter::emit(BlockKind kind, std::span<const std::int16_t> piece)
{
    if (!waitForRoom(sink_, roomPoll_))
        return false;
    std::unique_ptr<PcmBlock> block = PcmBlock::make(kind);
    if (!block) {
        outOfMemory_ = true;
        return false;
    }
    if (!piece.empty())
        convert(piece, block->payload());
    if (gain_.apply)
        applyGain(block->payload(), gain_.gain);
    sink_.append(std::move(block));
    return true;
}

bool BlockEmitter::emitData(std::span<const std::int16_t> piece)
{
    return emit(BLOCK_DATA, piece);
}

bool BlockEmitter::emitTrackEnd(std::span<const std::int16_t> partial)
{
    return emit(BLOCK_TRACK_END, partial);
}

} // namespace audio
