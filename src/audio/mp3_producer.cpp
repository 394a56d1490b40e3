#include <algorithm>
#include <new>
#include <vector>

#include "audio/audio_messages.h"
#include "audio/block_emitter.h"
#include "audio/mp3_decode_stream.h"
#include "audio/producers.h"
#include "disc/cd_audio.h"

namespace audio {

namespace {

// 200,000 bytes: one second at the highest MPEG rate plus one frame.
constexpr std::size_t kAccumulationValues = 100000;

bool fail(BlockSink& sink, const ProducerReports& reports, int id, const std::filesystem::path& path)
{
    postBurnError(reports.notifier, mp3FailureText(reports.texts, id, path));
    sink.stopEvent().set();
    return false;
}

} // namespace

bool produceMp3Track(const std::filesystem::path& path, BlockSink& sink, const ProducerReports& reports,
                     const ProducerOptions& options)
{
    if (sink.stopEvent().isSet())
        return false;
    Mp3DecodeStream stream;
    const auto status = stream.open(path, options.mp3Watchdog);
    if (status != Mp3DecodeStream::Status::Ok)
        return fail(sink, reports, messageFor(status), path);

    BlockEmitter emitter(sink, options.gain, options.roomPoll.value_or(kMp3RoomPoll), options.resampler);
    if (!emitter.init(static_cast<std::uint32_t>(stream.info().sampleRate), stream.info().channels))
        return fail(sink, reports, emitter.outOfMemory() ? kTextCantAllocMemory : kTextDecoderInitError, path);
    if (options.startPosition > 0) {
        // The start position in samples per channel at the stream's rate.
        const std::uint64_t sample =
            options.startPosition / 4 * static_cast<std::uint64_t>(stream.info().sampleRate) / disc::kSampleRate;
        if (stream.skipToSample(sample) == Mp3DecodeStream::Step::ReadError)
            return fail(sink, reports, kTextDecodeReadError, path);
    }
    std::vector<std::int16_t> pcm;
    try {
        pcm.reserve(kAccumulationValues);
    } catch (const std::bad_alloc&) {
        return fail(sink, reports, kTextCantAllocMemory, path);
    }
    const std::size_t second = emitter.sourceValuesPerSecond();
    for (;;) {
        if (sink.stopEvent().isSet())
            return false;
        const auto step = stream.decodeNext(pcm);
        if (step == Mp3DecodeStream::Step::End)
            break;
        // A track the decoder gives no audio for is not burned as silence.
        if (step == Mp3DecodeStream::Step::ReadError || step == Mp3DecodeStream::Step::NoAudio)
            return fail(sink, reports, kTextDecodeReadError, path);
        // A block each time strictly more than one second has accumulated.
        while (pcm.size() > second) {
            if (!emitter.emitData(std::span<const std::int16_t>(pcm).first(second)))
                return emitter.outOfMemory() ? fail(sink, reports, kTextCantAllocMemory, path) : false;
            pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(second));
        }
    }
    const std::size_t channels = static_cast<std::size_t>(stream.info().channels);
    const auto rest = std::span<const std::int16_t>(pcm).first(pcm.size() / channels * channels);
    if (!emitter.emitTrackEnd(rest))
        return emitter.outOfMemory() ? fail(sink, reports, kTextCantAllocMemory, path) : false;
    return true;
}

} // namespace audio
