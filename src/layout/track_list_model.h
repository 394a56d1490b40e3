#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/text_lookup.h"
#include "layout/track_item.h"
#include "layout/track_list_observer.h"

namespace layout {

// The six columns of the track list.
enum class Column { Number = 0, Title = 1, Artist = 2, Album = 3, Length = 4, Location = 5 };
inline constexpr int kColumnCount = 6;

struct Totals {
    std::size_t count = 0;     // rows, checked or not
    std::uint64_t seconds = 0; // per row whole seconds, summed
    std::uint64_t bytes = 0;
    // The same for the checked rows alone: what the next burn writes.
    std::size_t checkedCount = 0;
    std::uint64_t checkedSeconds = 0;
    std::uint64_t checkedBytes = 0;
};

// Which main-window commands the track list allows right now.
struct CommandStates {
    bool remove = false;   // Delete
    bool moveUp = false;
    bool moveDown = false;
    bool play = false;
    bool property = false;
    bool burn = false;     // Burn Now!
    bool save = false;
};

enum class CheckOutcome {
    Done,
    // The estimated length could not be measured: the caller shows "File Error!".
    FileError,
};

// The CD layout: the ordered rows of the track list, each with a check box,
// its number text and the TrackItem it owns, plus the layout's path, its
// modified flag and its totals. It lives on the window's thread; the add
// thread hands it items through the window (insertRow). A view listens
// through TrackListObserver and renders columnText().
class TrackListModel {
public:
    // Measures the exact byte length of a file whose length is estimated.
    using ExactLengthMeasurer = std::function<std::optional<std::uint32_t>(const std::string& path)>;

    explicit TrackListModel(const base::TextLookup& texts);
    ~TrackListModel();
    TrackListModel(const TrackListModel&) = delete;
    TrackListModel& operator=(const TrackListModel&) = delete;

    void setObserver(TrackListObserver* observer) { observer_ = observer; }
    void setExactLengthMeasurer(ExactLengthMeasurer measurer) { measurer_ = std::move(measurer); }
    // Measures elsewhere instead (a worker thread): checking an estimated row
    // asks the requester for its file and leaves the row checked with its
    // estimate until lengthMeasured() brings the answer.
    using LengthRequester = std::function<void(const std::string& path)>;
    void setLengthRequester(LengthRequester requester) { requester_ = std::move(requester); }
    // The answer for a file (nullopt: it could not be measured): every
    // estimated row of the file takes the exact length. False when it could
    // not be measured and such a row is still there (the caller shows "File Error!").
    bool lengthMeasured(const std::string& path, std::optional<std::uint32_t> byteLength);

    // --- rows
    std::size_t rowCount() const { return rows_.size(); }
    const TrackItem& item(std::size_t row) const { return *rows_.at(row).item; }
    TrackItem& item(std::size_t row) { return *rows_.at(row).item; }
    bool isChecked(std::size_t row) const { return rows_.at(row).checked; }
    std::string columnText(std::size_t row, Column column) const;

    // The items of the checked rows in row order: the tracks of the next
    // burn. The pointers stay valid until their rows are deleted.
    std::vector<TrackItem*> checkedItems();
    std::vector<const TrackItem*> checkedItems() const;
    std::vector<std::size_t> checkedRows() const;

    // --- selection (one row at most)
    std::optional<std::size_t> selectedRow() const { return selected_; }
    void select(std::optional<std::size_t> row);

    // --- operations
    // Appends a row for a new item, checked as the item says.
    void insertRow(TrackItem item);
    // The user changed a row's check box.
    CheckOutcome setChecked(std::size_t row, bool checked);
    // Checks / unchecks every row; returns how many rows could not be measured.
    std::size_t selectAll();
    void selectNone();
    // Deletes the selected row and selects the row that takes its place.
    void deleteSelected();
    void deleteAll();
    // Deletes one row wherever it is (tracks refused by a burn's pre-check).
    void removeRow(std::size_t row);
    // Deletes every unchecked row at once (clearing the search results).
    void removeUncheckedRows();
    void moveUp();
    void moveDown();
    // Exchanges two rows with everything they carry (texts, item, check, selection).
    void swapRows(std::size_t a, std::size_t b);

    // Drag reordering: the dragged row trades places with each row the
    // cursor enters; rows in between do not shift.
    void beginDrag(std::size_t row);
    void dragOver(std::size_t row);
    void endDrag();
    bool isDragging() const { return dragging_; }

    // Numbers the checked rows 1, 2, 3, ... and marks the layout modified.
    void renumber();
    // Empties the layout (the file side belongs to the layout files).
    void newLayout();

    // --- derived state
    const Totals& totals() const { return totals_; }
    // "Total Tracks:%d  Total Length: %02d:%02d"
    std::string statusText() const;
    // "Checked: %d tracks, %02d:%02d" (one track: "Checked: 1 track, ...").
    std::string checkedText() const;
    // The listing of the checked tracks for the clipboard.
    std::string copyTocText() const;
    CommandStates commandStates() const;
    // "Sonatrix - [%s]" with the layout's name or "New CD Layout".
    std::string windowTitle() const;

    const std::string& layoutPath() const { return layoutPath_; }
    void setLayoutPath(std::string path);
    bool isModified() const { return modified_; }
    // The layout was written to path: it becomes the layout path and the
    // layout counts as unmodified.
    void markSaved(std::string path);

    // Measures an estimated length now; false when that fails. The row's
    // length column then shows the exact length.
    bool makeLengthExact(std::size_t row);
    // A file's tag was edited: every row of that path takes the new title,
    // artist and album (cut to 259 bytes each; an empty title shows the
    // file name).
    void applyTags(const std::string& path, const std::string& title, const std::string& artist,
                   const std::string& album);
    // Stores a length measured elsewhere (the player's) as the row's exact length.
    void setExactLength(std::size_t row, std::uint32_t byteLength);

private:
    struct Row {
        std::unique_ptr<TrackItem> item;
        bool checked = false;
        std::string numberText;
    };

    std::size_t checkedCount() const;
    void clearRows();
    void removeRowsWhere(const std::function<bool(const Row&)>& condition);
    void recomputeTotals();
    void notifyRowChanged(std::size_t row);
    void notifySelection();
    void notifySummary();

    const base::TextLookup& texts_;
    TrackListObserver* observer_ = nullptr;
    ExactLengthMeasurer measurer_;
    LengthRequester requester_;
    std::vector<Row> rows_;
    std::optional<std::size_t> selected_;
    bool dragging_ = false;
    std::string layoutPath_;
    bool modified_ = false;
    Totals totals_;
};

// "%d\t%s - %s\t%02d:%02d\n" or message 184 for a track without artist.
std::string tocLine(const base::TextLookup& texts, std::size_t number, const TrackItem& item);

} // namespace layout
