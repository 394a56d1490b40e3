#include "layout/sound_file_track.h"

#include "audio/sound_file_info.h"

namespace layout {

InspectionResult inspectSoundFileTrack(const AddRequest& request, const base::TextLookup& texts)
{
    audio::SoundFileInspection inspection = audio::inspectSoundFile(request.path, texts);
    if (!inspection.ok())
        return InspectionResult::failed(std::move(inspection.message));

    audio::SoundFileInfo& info = inspection.info;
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
    return InspectionResult::added(std::move(item));
}

} // namespace layout
