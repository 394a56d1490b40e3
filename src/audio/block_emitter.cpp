/*
 * Turns one track's 16-bit PCM into fixed-size blocks for a sink, resampling to the disc rate when
 * the source differs and widening mono to stereo. init runs first, then emitData for each piece
 * and emitTrackEnd once with the last partial piece. Without resampling each piece becomes one
 * block; with it, output gathers in converted_ and only whole blocks leave until the track end
 * flushes the converter and sends the remainder. Any allocation failure sets outOfMemory_ and
 * makes the call return false.
 */
#include "audio/block_emitter.h"
#include "disc/cd_audio.h"

#include <algorithm>
#include <new>

namespace audio {

namespace {

// Output frames asked of the converter at a time.
constexpr long kConvertFrames = kPcmBlockFrames;

// Appends what `step` writes into room made at the end of `out`; step is
// called again as long as it fills the room it was given.
template <typename Step>
void collect(std::vector<std::int16_t>& out, int channels, Step step)
{
    // Each pass adds room for kConvertFrames frames, lets step fill it, then trims to the frames
    // it reported (a negative count keeps none); a full result means more may be waiting, so it
    // asks again.
    const std::size_t values = static_cast<std::size_t>(kConvertFrames) * static_cast<std::size_t>(channels);
    for (;;) {
        const std::size_t at = out.size();
        out.resize(at + values);
        const long made = step(std::span<std::int16_t>(out).subspan(at));
        out.resize(at + static_cast<std::size_t>(std::max(made, 0L)) * static_cast<std::size_t>(channels));
        if (made < kConvertFrames)
            return;
    }
}

} // namespace

BlockEmitter::BlockEmitter(BlockSink& sink, TrackGain gain, std::chrono::milliseconds roomPoll,
                           ResamplerKind converter)
    : sink_(sink), gain_(gain), roomPoll_(roomPoll), converter_(converter)
{
}

bool BlockEmitter::init(std::uint32_t sourceRate, int channels)
{
    // Only mono and stereo are handled; a zero rate is rejected before it could divide the
    // conversion ratio.
    if (sourceRate == 0 || channels < 1 || channels > 2)
        return false;
    rate_ = sourceRate;
    channels_ = channels;
    // A 44,100 Hz source needs no conversion buffers; fillPayload then widens mono itself.
    resample_ = sourceRate != disc::kSampleRate;
    if (resample_) {
        // The dither's seed depends on the rate only: a track converted twice
        // comes out the same.
        if (converter_ == ResamplerKind::Soxr ? !soxr_.init(sourceRate, sourceRate)
                                              : !resampler_.Initialise(static_cast<double>(disc::kSampleRate) / sourceRate, 2, 1.0))
            return false;
        try {
            if (channels_ == 1)
                stereo_.assign(std::size_t{rate_} * 2, 0);
            converted_.reserve(2 * std::size_t{kPcmBlockSamples});
        } catch (const std::bad_alloc&) {
            outOfMemory_ = true;
            return false;
        }
    }
    return true;
}

// At 44,100 Hz: copies a stereo piece or widens a mono one. Resampled audio
// is stereo already and is copied.
void BlockEmitter::fillPayload(std::span<const std::int16_t> piece, std::span<std::int16_t> payload) const
{
    if (channels_ == 2 || resample_) {
        std::copy_n(piece.begin(), std::min(piece.size(), payload.size()), payload.begin());
        return;
    }
    // Mono fills two payload values per sample, so at most half the payload's length is read from
    // the piece.
    const std::size_t n = std::min(piece.size(), payload.size() / 2);
    for (std::size_t i = 0; i < n; ++i)
        payload[2 * i] = payload[2 * i + 1] = piece[i];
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
    fillPayload(piece, block->payload());
    if (gain_.apply)
        applyGain(block->payload(), gain_.gain);
    sink_.append(std::move(block));
    return true;
}

// Widens a mono piece and converts it, appending the outputs that are due.
bool BlockEmitter::resample(std::span<const std::int16_t> piece)
{
    try {
        // A trailing value that does not make a whole frame is dropped.
        const std::size_t frames = piece.size() / static_cast<std::size_t>(channels_);
        std::span<const std::int16_t> stereo = piece.first(frames * static_cast<std::size_t>(channels_));
        if (channels_ == 1) {
            if (stereo_.size() < frames * 2)
                stereo_.resize(frames * 2);
            for (std::size_t i = 0; i < frames; ++i)
                stereo_[2 * i] = stereo_[2 * i + 1] = piece[i];
            stereo = std::span<const std::int16_t>(stereo_).first(frames * 2);
        }
        if (converter_ == ResamplerKind::Soxr)
            return soxr_.convert(stereo, converted_);
        // offset advances by taken after each call, so later passes hand over only input not yet
        // counted; once it reaches frames, they pass none and just collect output.
        long offset = 0;
        collect(converted_, 2, [&](std::span<std::int16_t> out) {
            long taken = static_cast<long>(frames) - offset;
            const long made = resampler_.Convert(taken, kConvertFrames, stereo.subspan(static_cast<std::size_t>(offset) * 2), out);
            offset += taken;
            return made;
        });
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        return false;
    }
    return true;
}

// Takes what the converter still holds at the end of the track.
bool BlockEmitter::flush()
{
    try {
        if (converter_ == ResamplerKind::Soxr)
            return soxr_.finish(converted_);
        collect(converted_, 2, [&](std::span<std::int16_t> out) { return resampler_.Flush(kConvertFrames, out); });
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        return false;
    }
    return true;
}

bool BlockEmitter::emitConvertedSeconds()
{
    std::size_t used = 0;
    // Only whole blocks leave; a shorter remainder waits in converted_ for the next piece or the
    // track end, and the used prefix is erased once afterwards.
    while (converted_.size() - used >= kPcmBlockSamples) {
        if (!emit(BLOCK_DATA, std::span<const std::int16_t>(converted_).subspan(used, kPcmBlockSamples)))
            return false;
        used += kPcmBlockSamples;
    }
    converted_.erase(converted_.begin(), converted_.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}

bool BlockEmitter::emitData(std::span<const std::int16_t> piece)
{
    if (!resample_)
        return emit(BLOCK_DATA, piece);
    return resample(piece) && emitConvertedSeconds();
}

bool BlockEmitter::emitTrackEnd(std::span<const std::int16_t> partial)
{
    if (!resample_)
        return emit(BLOCK_TRACK_END, partial);
    // The last input goes in before the flush, and only then are whole blocks sent, so the
    // track-end block carries just the final remainder, which can be empty.
    if (!resample(partial) || !flush() || !emitConvertedSeconds())
        return false;
    return emit(BLOCK_TRACK_END, converted_);
}

} // namespace audio
