#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/prompter.h"
#include "base/text_lookup.h"
#include "burn/burn_job.h"
#include "layout/track_item.h"

namespace device {
class ScsiTransport;
}
namespace driver {
class CDRDriver;
}
namespace layout {
class TrackListModel;
}

namespace burn {

// What the "Burn Now!" command works with: the main window's recorder, its
// CD layout, the disc's CD-TEXT strings and the settings of the burn.
struct BurnNowContext {
    layout::TrackListModel& tracks;
    driver::CDRDriver* driver = nullptr;          // null: no recorder was found
    device::ScsiTransport* transport = nullptr;
    std::string albumTitle;
    std::string albumPerformer;
    BurnSettings settings;
    const base::TextLookup& texts;
    base::Prompter& prompter;
    std::function<void()> stopPlayer;             // closes the mini player, when one is open
};

// A burn ready for the burn dialog: the job, and the rows its tracks came
// from (the scan's peaks go back to them when writing starts).
struct PreparedBurn {
    std::unique_ptr<BurnJob> job;
    std::vector<layout::TrackItem*> items;
    bool cdTextCapable = false;
    // The context's: run when the burn really starts, after its questions.
    std::function<void()> stopPlayer;
};

// The "Burn Now!" command's checks and the job: no recorder (message 178),
// checked tracks that are not 44,100 Hz stereo (the question 334/335, whose
// Yes removes them from the layout), no checked track (287), more tracks
// than a CD holds. Empty when the burn dialog is not to open.
std::optional<PreparedBurn> burnNow(BurnNowContext& context);

// The job for a list of items (in disc order), without any question.
std::unique_ptr<BurnJob> buildJob(const std::vector<layout::TrackItem*>& items, const BurnNowContext& context);

// A row's length on the disc: a cue album track's exact length; with exact
// lengths, the audio rounded up to whole frames when it is known exactly;
// otherwise the whole-second length.
std::uint32_t trackByteLength(const layout::TrackItem& item, bool exactLength);

// "#%d " for each 1-based row number, concatenated.
std::string rowNumberList(const std::vector<std::size_t>& rows);

} // namespace burn
