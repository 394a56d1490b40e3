#pragma once
#include <optional>
#include <string>

#include "base/prompter.h"
#include "base/text_lookup.h"
#include "layout/add_flow.h"
#include "layout/track_list_model.h"

namespace layout {

// The file dialogs of the layout commands (Qt dialogs in the desktop
// program, a script in tests).
class LayoutFileDialogs {
public:
    virtual ~LayoutFileDialogs() = default;
    // The playlist to open; nothing when the user cancelled.
    virtual std::optional<std::string> chooseFileToOpen() = 0;
    // The file to save the layout to; nothing when the user cancelled.
    virtual std::optional<std::string> chooseFileToSave() = 0;
};

// The File menu's layout commands: New, Open, Save and Save As, with the save
// prompt before anything that would lose a modified layout. Opening empties
// the layout and queues every entry of the playlist through the add flow,
// so that each file is inspected like any added file; the rows arrive
// without marking the layout modified. Saving writes the checked rows.
class LayoutFiles {
public:
    LayoutFiles(TrackListModel& tracks, AddFlow& adds, const base::TextLookup& texts, base::Prompter& prompter,
                LayoutFileDialogs& dialogs);

    // Other dialogs from now on (tests of the window).
    void setDialogs(LayoutFileDialogs& dialogs) { dialogs_ = &dialogs; }

    // The save prompt (message 133, Yes/No/Cancel) when the layout is
    // modified: true when the command may go on, that is on No, or on Yes
    // once the layout has been saved. Cancel, a cancelled save dialog and a
    // failed save keep the layout (false).
    bool confirmDiscard();

    // "New CD Layout".
    bool newLayout();
    // "Open CD Layout...".
    bool open();
    // A playlist dropped on the track list: opened as the layout after the prompt.
    bool openDropped(const std::string& path);
    // "Save": to the layout's path, or through the dialog when it has none.
    bool save();
    // "Save As...".
    bool saveAs();

private:
    void emptyLayout();
    // Reads the playlist, then empties the layout and queues its entries; the
    // layout path becomes path. False (after message 119) when the file
    // cannot be read: the layout and its path are then unchanged.
    bool load(const std::string& path);
    // A cue sheet opens as the layout of its album's tracks, read at once
    // (message 4250 … 4252, or the file's own, when it cannot be burned).
    bool loadCueAlbum(const std::string& path);
    // Writes the checked rows to path: as a cue sheet for ".cue", else as a
    // playlist (".m3u" added when its extension names no playlist format),
    // which is refused (message 4253) while a cue album track is among them;
    // false after message 132 when writing fails.
    bool saveTo(const std::string& path);

    TrackListModel& tracks_;
    AddFlow& adds_;
    const base::TextLookup& texts_;
    base::Prompter& prompter_;
    LayoutFileDialogs* dialogs_;
};

} // namespace layout
