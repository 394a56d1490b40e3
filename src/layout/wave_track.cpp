#include "layout/wave_track.h"

#include "audio/audio_messages.h"

#include "audio/wave_file.h"

namespace layout {

InspectionResult inspectWaveTrack(const AddRequest& request, const base::TextLookup& texts)
{
    audio::WaveInspection inspection = audio::inspectWaveFile(request.path, texts);
    if (!inspection.ok())
        return InspectionResult::failed(std::move(inspection.message));
    return InspectionResult::added(waveTrack(request, std::move(inspection.info)));
}

TrackItem waveTrack(const AddRequest& request, audio::WaveInfo info)
{
    TrackItem item;
    item.title = std::move(info.title);
    // A decoded file's LIST/INFO tags win; extracted tracks bring theirs in the request.
    item.artist = info.artist.empty() ? request.artist : std::move(info.artist);
    item.album = info.album.empty() ? request.album : std::move(info.album);
    item.byteLength = info.byteLength;
    item.path = request.path;
    item.fileType = FileType::Wave;
    item.formatDescription = std::move(info.formatDescription);
    item.describeFormat = [stereo = info.stereo, rate = info.sampleRate](const base::TextLookup& texts) {
        return texts.format(stereo ? audio::kTextWaveStereoFormat : audio::kTextWaveMonoFormat, static_cast<int>(rate));
    };
    item.initiallyChecked = request.checked;
    item.lengthExact = true;
    item.stereo = info.stereo;
    item.sampleRate = info.sampleRate;
    return item;
}

} // namespace layout
