/*
 * Turns a queued sound file into a TrackItem. inspectSoundFileTrack runs the audio inspector and,
 * on success, hands its info to soundFileTrack. soundFileTrack fills empty tag fields from the
 * path or the request and derives the exact audio byte count.
 */
#include "layout/sound_file_track.h"

#include "disc/cd_audio.h"

namespace layout {

InspectionResult inspectSoundFileTrack(const AddRequest& request, const base::TextLookup& texts)
{
    audio::SoundFileInspection inspection = audio::inspectSoundFile(request.path, texts);
    if (!inspection.ok())
        return InspectionResult::failed(std::move(inspection.message));
    return InspectionResult::added(soundFileTrack(request, std::move(inspection.info)));
}

TrackItem soundFileTrack(const AddRequest& request, audio::SoundFileInfo info)
{
    TrackItem item;
    item.title = info.title.empty() ? fileTitleFromPath(request.path) : std::move(info.title);
    item.artist = info.artist.empty() ? request.artist : std::move(info.artist);
    item.album = info.album.empty() ? request.album : std::move(info.album);
    item.byteLength = info.byteLength;
    item.path = request.path;
    item.fileType = info.fileType;
    item.formatDescription = std::move(info.formatDescription);
    item.initiallyChecked = request.checked;
    item.lengthExact = true;
    item.stereo = info.stereo;
    item.sampleRate = info.sampleRate;
    if (info.sampleRate != 0)
        item.audioBytes = (info.frames * disc::kSampleRate + info.sampleRate - 1) / info.sampleRate * 4;
    return item;
}

} // namespace layout
