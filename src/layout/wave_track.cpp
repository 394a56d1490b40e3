/*
 * Turns an inspected WAVE file into a TrackItem. inspectWaveTrack runs the audio inspector, and
 * only on success passes its WaveInfo to waveTrack, which fills the item's texts, format and
 * lengths. The CD-audio byte count is worked out here from the data size, block alignment and
 * sample rate, so a file at another rate gets the length it will have once converted.
 */
#include "layout/wave_track.h"

#include "audio/audio_messages.h"
#include "audio/wave_file.h"
#include "disc/cd_audio.h"

namespace layout {

namespace {

// The data as 44,100 Hz 16-bit stereo bytes: whole sample frames, converted
// to 44,100 Hz (rounded up, as the converter's last output covers the end).
std::uint64_t cdAudioBytes(const audio::WaveLayout& layout)
{
    // A header with a zero blockAlign falls back to two bytes per channel, as for 16-bit samples:
    // stereo gives 4, mono 2.
    const std::uint64_t blockAlign = layout.format.blockAlign ? layout.format.blockAlign
                                                              : std::uint64_t{layout.format.channels} * 2;
    // With channels zero as well there is no frame size to divide by, so the file counts as having
    // no audio.
    if (blockAlign == 0)
        return 0;
    // A partial trailing sample frame is dropped.
    const std::uint64_t sampleFrames = layout.dataBytes / blockAlign;
    // A zero sample rate is taken as the CD rate, so no conversion is applied.
    const std::uint64_t rate = layout.format.sampleRate ? layout.format.sampleRate : disc::kSampleRate;
    // Example: 1 frame at 48,000 Hz gives (44,100 + 47,999) / 48,000 = 1 CD frame, so 4 bytes;
    // 1,000 frames at 22,050 Hz give 2,000 frames, so 8,000 bytes.
    return (sampleFrames * disc::kSampleRate + rate - 1) / rate * 4;
}

} // namespace

InspectionResult inspectWaveTrack(const AddRequest& request, const base::TextLookup& texts)
{
    audio::WaveInspection inspection = audio::inspectWaveFile(request.path, texts);
    // The inspector's message is passed on unchanged as the failure text.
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
    // The lambda captures the two values rather than info, whose strings have already been moved
    // out, so the format text can be rebuilt later in another language.
    item.describeFormat = [stereo = info.stereo, rate = info.sampleRate](const base::TextLookup& texts) {
        return texts.format(stereo ? audio::kTextWaveStereoFormat : audio::kTextWaveMonoFormat, static_cast<int>(rate));
    };
    item.initiallyChecked = request.checked;
    // Marked exact, so the player never measures this row again before playing it (see
    // PlayerController::makeExact).
    item.lengthExact = true;
    item.stereo = info.stereo;
    item.sampleRate = info.sampleRate;
    item.audioBytes = cdAudioBytes(info.layout);
    return item;
}

} // namespace layout
