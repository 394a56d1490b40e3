#include "audio/audio_messages.h"
#include "audio/producers.h"

namespace audio {

bool produceTrack(FileType type, const std::filesystem::path& path, BlockSink& sink, const ProducerReports& reports,
                  const ProducerOptions& options)
{
    switch (type) {
    case FileType::Wave:
        return produceWaveTrack(path, sink, reports, options);
    case FileType::Mp3:
        return produceMp3Track(path, sink, reports, options);
    case FileType::Flac:
    case FileType::OggVorbis:
    case FileType::Opus:
    case FileType::Aiff:
        return produceSoundFileTrack(path, sink, reports, options);
    case FileType::None:
        break;
    }
    if (sink.stopEvent().isSet())
        return false;
    postBurnError(reports.notifier, reports.texts.format(kTextUnsupportedFormat, path.c_str()));
    sink.stopEvent().set();
    return false;
}

} // namespace audio
