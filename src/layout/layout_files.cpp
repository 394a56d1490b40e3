#include "layout/layout_files.h"

#include <algorithm>
#include <utility>

#include "audio/audio_messages.h"
#include "base/durable_file.h"
#include "layout/cue_album.h"
#include "layout/file_inspection.h"
#include "layout/layout_messages.h"
#include "layout/playlist_format.h"
#include "layout/playlist_reader.h"
#include "layout/playlist_writer.h"

namespace layout {

LayoutFiles::LayoutFiles(TrackListModel& tracks, AddFlow& adds, const base::TextLookup& texts,
                         base::Prompter& prompter, LayoutFileDialogs& dialogs)
    : tracks_(tracks), adds_(adds), texts_(texts), prompter_(prompter), dialogs_(&dialogs)
{
}

bool LayoutFiles::confirmDiscard()
{
    if (!tracks_.isModified())
        return true;
    switch (prompter_.ask(texts_.text(kTextSaveLayoutQuestion), {}, base::Buttons::YesNoCancel,
                          base::Icon::Question)) {
    case base::Answer::Yes:
        return save();
    case base::Answer::No:
        return true;
    default:
        return false;
    }
}

void LayoutFiles::emptyLayout()
{
    // Entries of a layout opened before that are still waiting would land
    // in this one.
    adds_.discard(AddOrigin::LayoutFile);
    tracks_.newLayout();
}

bool LayoutFiles::newLayout()
{
    if (!confirmDiscard())
        return false;
    emptyLayout();
    return true;
}

bool LayoutFiles::open()
{
    if (!confirmDiscard())
        return false;
    const std::optional<std::string> path = dialogs_->chooseFileToOpen();
    return path && load(*path);
}

bool LayoutFiles::openDropped(const std::string& path)
{
    return confirmDiscard() && load(path);
}

bool LayoutFiles::load(const std::string& path)
{
    if (isCueFileName(path))
        return loadCueAlbum(path);
    // Read first: a file that cannot be read leaves the layout and its path
    // as they were, so that a later Save cannot write an empty layout over it.
    std::optional<std::vector<std::string>> entries = readPlaylist(path);
    if (!entries) {
        prompter_.ask(texts_.format(audio::kTextCantOpenFileLine, path.c_str()), {}, base::Buttons::Ok,
                      base::Icon::Warning);
        return false;
    }
    emptyLayout();
    tracks_.setLayoutPath(path);
    adds_.add(*entries, AddOrigin::LayoutFile);
    return true;
}

bool LayoutFiles::loadCueAlbum(const std::string& path)
{
    // The sheet and its files are read before the layout is touched: a sheet
    // that cannot be burned leaves the layout as it was.
    const auto inspect = [this](const AddRequest& request) { return inspectFile(request, texts_); };
    CueAlbumResult album = readCueAlbum(path, texts_, inspect);
    if (!album.ok()) {
        prompter_.ask(album.error, {}, base::Buttons::Ok, base::Icon::Warning);
        return false;
    }
    emptyLayout();
    for (TrackItem& row : album.rows)
        tracks_.insertRow(std::move(row));
    tracks_.markSaved(path);
    return true;
}

bool LayoutFiles::save()
{
    if (tracks_.layoutPath().empty())
        return saveAs();
    return saveTo(tracks_.layoutPath());
}

bool LayoutFiles::saveAs()
{
    const std::optional<std::string> path = dialogs_->chooseFileToSave();
    return path && saveTo(*path);
}

bool LayoutFiles::saveTo(const std::string& chosen)
{
    const std::vector<const TrackItem*> rows = std::as_const(tracks_).checkedItems();
    if (isCueFileName(chosen)) {
        if (!base::writeFileDurably(chosen, cueSheetText(rows, chosen))) {
            prompter_.ask(texts_.format(kTextCantCreateFile, chosen.c_str()), {}, base::Buttons::Ok,
                          base::Icon::Error);
            return false;
        }
        tracks_.markSaved(chosen);
        return true;
    }
    // A playlist names whole files: the places of cue album tracks in
    // theirs would be lost.
    if (std::any_of(rows.begin(), rows.end(), [](const TrackItem* row) { return row->cue.has_value(); })) {
        prompter_.ask(texts_.text(kTextCueLayoutAsPlaylist), {}, base::Buttons::Ok, base::Icon::Warning);
        return false;
    }
    const std::string path = layoutSavePath(chosen);
    if (!writePlaylist(path, texts_, std::as_const(tracks_).checkedItems())) {
        prompter_.ask(texts_.format(kTextCantCreateFile, path.c_str()), {}, base::Buttons::Ok, base::Icon::Error);
        return false;
    }
    tracks_.markSaved(path);
    return true;
}

} // namespace layout
