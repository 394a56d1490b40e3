#include "layout/mp3_track.h"

#include "audio/mp3_info.h"

namespace layout {

InspectionResult inspectMp3Track(const AddRequest& request, const base::TextLookup& texts, long watchdog)
{
    audio::Mp3InfoOptions options;
    options.watchdog = watchdog;
    audio::Mp3Inspection inspection = audio::GetMp3Info(request.path, texts, options);
    if (!inspection.ok())
        return InspectionResult::failed(std::move(inspection.message));

    audio::Mp3Info& info = inspection.info;
    TrackItem item;
    item.title = std::move(info.title);
    item.artist = info.artist.empty() ? request.artist : std::move(info.artist);
    item.album = info.album.empty() ? request.album : std::move(info.album);
    item.byteLength = info.byteLength;
    item.path = request.path;
    item.fileType = info.fileType;
    item.formatDescription = std::move(info.formatDescription);
    item.describeFormat = [facts = info](const base::TextLookup& texts) {
        return audio::mp3FormatDescription(texts, facts);
    };
    item.initiallyChecked = request.checked;
    item.lengthExact = info.lengthExact;
    item.stereo = info.stereo;
    item.sampleRate = info.sampleRate;
    if (info.lengthExact)
        item.audioBytes = info.audioBytes;
    return InspectionResult::added(std::move(item));
}

TrackListModel::ExactLengthMeasurer mp3LengthMeasurer(const base::TextLookup& texts, long watchdog)
{
    return [&texts, watchdog](const std::string& path) -> std::optional<std::uint32_t> {
        audio::Mp3InfoOptions options;
        options.watchdog = watchdog;
        const audio::Mp3Inspection inspection = audio::GetMp3Info(path, texts, options);
        if (!inspection.ok())
            return std::nullopt;
        return inspection.info.byteLength;
    };
}

} // namespace layout
