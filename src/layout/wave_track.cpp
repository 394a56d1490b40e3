#include "layout/wave_track.h"

#include "audio/wave_file.h"
#include "disc/cd_audio.h"

namespace layout {

namespace {

// The data as 44,100 Hz 16-bit stereo bytes: whole sample frames, converted
// to 44,100 Hz (rounded up, as the converter's last output covers the end).
std::uint64_t cdAudioBytes(const audio::WaveLayout& layout)
{
    const std::uint64_t blockAlign = layout.format.blockAlign ? layout.format.blockAlign
                                                              : std::uint64_t{layout.format.channels} * 2;
    if (blockAlign == 0)
        return 0;
    const std::uint64_t sampleFrames = layout.dataBytes / blockAlign;
    const std::uint64_t rate = layout.format.sampleRate ? layout.format.sampleRate : disc::kSampleRate;
    return (sampleFrames * disc::kSampleRate + rate - 1) / rate * 4;
}

} // namespace

InspectionResult inspectWaveTrack(const AddRequest& request, const base::TextLookup& texts)
{
    audio::WaveInspection inspection = audio::inspectWaveFile(request.path, texts);
    if (!inspection.ok())
        return InspectionResult::failed(std::move(inspection.message));

    audio::WaveInfo& info = inspection.info;
    TrackItem item;
    item.title = std::move(info.title);
    item.artist = request.artist;
    item.album = request.album;
    item.byteLength = info.byteLength;
    item.path = request.path;
    item.fileType = FileType::Wave;
    item.formatDescription = std::move(info.formatDescription);
    item.initiallyChecked = request.checked;
    item.lengthExact = true;
    item.stereo = info.stereo;
    item.sampleRate = info.sampleRate;
    item.audioBytes = cdAudioBytes(info.layout);
    return InspectionResult::added(std::move(item));
}

} // namespace layout
