#include <algorithm>
#include <new>
#include <vector>

#include "audio/audio_messages.h"
#include "audio/block_emitter.h"
#include "audio/producers.h"
#include "audio/read_only_file.h"
#include "audio/wave_file.h"
#include "disc/cd_audio.h"

namespace audio {

namespace {

class WaveTrack {
public:
    WaveTrack(const std::filesystem::path& path, BlockSink& sink, const ProducerReports& reports,
              const ProducerOptions& options)
        : path_(path), sink_(sink), reports_(reports),
          emitter_(sink, options.gain, options.roomPoll.value_or(kWaveRoomPoll), options.resampler), startPosition_(options.startPosition)
    {
    }

    // Streams a 16-bit PCM file whose layout has been read.
    bool run(const WaveLayout& layout)
    {
        const std::uint32_t rate = layout.format.sampleRate == 0 ? disc::kSampleRate : layout.format.sampleRate;
        if (layout.status != WaveStatus::Ok)
            return failHeader(burnTimeMessageId(layout.status), layout);
        const ReadOnlyFile file(path_);
        if (!file.isOpen())
            return failHeader(kTextCantOpenFile, layout);
        if (!emitter_.init(rate, layout.channels()))
            return failHeader(emitter_.outOfMemory() ? kTextCantAllocMemory : kTextWaveFormatError, layout);
        try {
            piece_.assign(emitter_.sourceValuesPerSecond(), 0);
        } catch (const std::bad_alloc&) {
            return failHeader(kTextCantAllocMemory, layout);
        }
        skip_ = waveStartOffset(startPosition_, rate, layout.channels());
        for (const WaveDataChunk& chunk : layout.dataChunks)
            if (!stream(file, chunk))
                return false;
        const std::size_t values = filled_ / 2;
        const std::size_t frames = values / static_cast<std::size_t>(layout.channels());
        const auto partial = std::span<const std::int16_t>(piece_).first(frames * layout.channels());
        return emitted(emitter_.emitTrackEnd(partial));
    }

private:
    // Reads one "data" chunk into one-second pieces, continuing the piece
    // left incomplete by the chunk before; the bytes before the start
    // position are stepped over.
    bool stream(const ReadOnlyFile& file, const WaveDataChunk& chunk)
    {
        auto* bytes = reinterpret_cast<std::uint8_t*>(piece_.data());
        const std::size_t second = emitter_.sourceBytesPerSecond();
        const std::uint64_t skipped = std::min<std::uint64_t>(skip_, chunk.size);
        skip_ -= skipped;
        std::uint64_t offset = chunk.offset + skipped;
        std::uint64_t left = chunk.size - skipped;
        while (left > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, second - filled_));
            if (!file.readFully(bytes + filled_, want, offset))
                return failData();
            filled_ += want;
            offset += want;
            left -= want;
            if (filled_ == second) {
                if (!emitted(emitter_.emitData(piece_)))
                    return false;
                filled_ = 0;
            }
        }
        return true;
    }

    bool emitted(bool ok)
    {
        if (!ok && emitter_.outOfMemory())
            return failHeader(kTextCantAllocMemory, {});
        return ok;
    }

    // Header, format, memory and data failures go to the burn dialog, which
    // ends on its error page and puts the text in the log once.
    bool failHeader(int id, const WaveLayout& layout)
    {
        postBurnError(reports_.notifier, waveFailureText(reports_.texts, id, path_, layout));
        sink_.stopEvent().set();
        return false;
    }

    bool failData() { return failHeader(kTextWaveHeaderError, {}); }

    const std::filesystem::path& path_;
    BlockSink& sink_;
    const ProducerReports& reports_;
    BlockEmitter emitter_;
    std::uint64_t startPosition_;
    std::uint64_t skip_ = 0;  // sample bytes still to step over
    std::vector<std::int16_t> piece_;
    std::size_t filled_ = 0; // bytes of the pending piece
};

} // namespace

std::uint64_t waveStartOffset(std::uint64_t startPosition, std::uint32_t rate, int channels)
{
    std::uint64_t bytes = startPosition * rate / disc::kSampleRate;
    if (channels == 1)
        bytes /= 2;
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(channels) * 2;
    return bytes / frameBytes * frameBytes;
}

bool produceWaveTrack(const std::filesystem::path& path, BlockSink& sink, const ProducerReports& reports,
                      const ProducerOptions& options)
{
    if (sink.stopEvent().isSet())
        return false;
    // Everything but 16-bit PCM in a RIFF file is decoded as FLAC and AIFF
    // files are; a file that cannot be used at all fails in WaveTrack.
    const WaveLayout layout = readWaveLayout(path);
    if (layout.status == WaveStatus::Ok && layout.coding == WaveCoding::Decoded)
        return produceSoundFileTrack(path, sink, reports, options);
    WaveTrack track(path, sink, reports, options);
    return track.run(layout);
}

} // namespace audio
