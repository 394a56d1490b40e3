#include <new>
#include <vector>

#include "audio/audio_messages.h"
#include "audio/block_emitter.h"
#include "audio/producers.h"
#include "audio/sound_file.h"
#include "audio/sound_file_info.h"
#include "disc/cd_audio.h"

namespace audio {

namespace {

class SoundFileTrack {
public:
    SoundFileTrack(const std::filesystem::path& path, BlockSink& sink, const ProducerReports& reports,
                   const ProducerOptions& options)
        : path_(path), sink_(sink), reports_(reports),
          emitter_(sink, options.gain, options.roomPoll.value_or(kWaveRoomPoll), options.resampler),
          startPosition_(options.startPosition)
    {
    }

    bool run()
    {
        if (sink_.stopEvent().isSet())
            return false;
        SoundFile file(path_);
        if (!file.ok())
            return failToOpen(soundFileProblem(file, path_, reports_.texts, ReportTime::BurnTime).text);
        const SoundFormat& format = file.format();
        if (!emitter_.init(format.sampleRate, format.channels))
            return failToOpen(reports_.texts.text(kTextCantAllocMemory));
        try {
            piece_.assign(emitter_.sourceValuesPerSecond(), 0);
        } catch (const std::bad_alloc&) {
            return failToOpen(reports_.texts.text(kTextCantAllocMemory));
        }
        // A start position (the player's, in CD-audio bytes of four per
        // stereo sample) in frames of the source's rate.
        // Lengths are whole seconds, so a position in the last one may lie
        // past the audio: the track then just ends.
        const std::uint64_t startFrame = startPosition_ / 4 * format.sampleRate / disc::kSampleRate;
        if (format.statedFrames && startFrame >= *format.statedFrames)
            return emitted(emitter_.emitTrackEnd({}));
        if (startFrame > 0 && !file.seek(startFrame))
            return failToDecode();
        // One second of source audio per block; the last, partial second
        // goes into the track-end block.
        for (;;) {
            const std::optional<std::size_t> values = fillPiece(file);
            if (!values)
                return failToDecode();
            if (*values < piece_.size())
                return emitted(emitter_.emitTrackEnd(std::span<const std::int16_t>(piece_).first(*values)));
            if (!emitted(emitter_.emitData(piece_)))
                return false;
        }
    }

private:
    // Reads until the piece is full or the stream has ended; the number of
    // values read, or nothing on a read error.
    std::optional<std::size_t> fillPiece(SoundFile& file)
    {
        std::size_t filled = 0;
        while (filled < piece_.size()) {
            const std::optional<std::size_t> frames = file.read(std::span<std::int16_t>(piece_).subspan(filled));
            if (!frames)
                return std::nullopt;
            if (*frames == 0)
                break;
            filled += *frames * static_cast<std::size_t>(file.format().channels);
        }
        return filled;
    }

    bool emitted(bool ok)
    {
        if (!ok && emitter_.outOfMemory())
            return failToOpen(reports_.texts.text(kTextCantAllocMemory));
        return ok;
    }

    // The file cannot be used at all: the burn dialog is told, which ends on
    // its error page and puts the text in the log once.
    bool failToOpen(std::string text)
    {
        postBurnError(reports_.notifier, std::move(text));
        sink_.stopEvent().set();
        return false;
    }

    // A damaged stream ends the burn rather than leaving silence on the disc.
    bool failToDecode()
    {
        postBurnError(reports_.notifier, reports_.texts.format(kTextSoundFileDecodeError, path_.c_str()));
        sink_.stopEvent().set();
        return false;
    }

    const std::filesystem::path& path_;
    BlockSink& sink_;
    const ProducerReports& reports_;
    BlockEmitter emitter_;
    std::uint64_t startPosition_;
    std::vector<std::int16_t> piece_;
};

} // namespace

bool produceSoundFileTrack(const std::filesystem::path& path, BlockSink& sink, const ProducerReports& reports,
                           const ProducerOptions& options)
{
    SoundFileTrack track(path, sink, reports, options);
    return track.run();
}

} // namespace audio
