/*
 * Builds the property sheet for the track list's selected row and carries a tag saved from that
 * sheet back into the model.
 */
#include "layout/properties_sheet.h"

#include "layout/track_list_model.h"

namespace layout {

PropertiesSheetResult openPropertiesSheet(TrackListModel& model, const base::TextLookup& texts)
{
    PropertiesSheetResult result;
    const std::optional<std::size_t> row = model.selectedRow();
    // With no selection, the result has neither a sheet nor an error, which tells it apart from a
    // failure.
    if (!row)
        return result;
    GeneralPropertiesResult general = generalProperties(model, *row, texts);
    if (!general.page) {
        result.error = std::move(general.error);
        return result;
    }
    PropertiesSheet sheet;
    sheet.path = model.item(*row).path;
    sheet.general = std::move(*general.page);
    // Only MP3 items get a tag page; for other file types tag stays empty.
    if (model.item(*row).fileType == audio::FileType::Mp3)
        sheet.tag = audio::readId3Fields(sheet.path);
    result.sheet = std::move(sheet);
    return result;
}

void applySavedTag(TrackListModel& model, const std::string& path, const audio::Id3Fields& saved)
{
    // Passes the path rather than a row so the model can update every row of that file.
    model.applyTags(path, saved.title, saved.artist, saved.album);
}

} // namespace layout
