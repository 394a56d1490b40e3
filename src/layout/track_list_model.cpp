/*
 * Holds the rows of the CD layout and keeps the number texts of the checked rows, the totals and
 * the single selection in step with them. Row changes tell the observer before and after, then
 * call recomputeTotals() and renumber() as needed. Exact lengths come at once from the measurer,
 * or later through lengthMeasured() once the requester was asked. The modified flag is cleared
 * only by newLayout() and markSaved().
 */
#include "layout/track_list_model.h"
#include "layout/layout_messages.h"
#include "audio/mp3_tags.h"
#include "base/text_util.h"
#include "disc/cd_audio.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace layout {

namespace {
constexpr char kWindowTitleFormat[] = "Sonatrix - [%s]";

std::string numberText(std::size_t number)
{
    // Number texts carry a leading blank, so row 12 shows " 12"; unchecked rows show a single
    // blank.
    std::string text(1, ' ');
    text += std::to_string(number);
    return text;
}
const std::string kUncheckedText = " ";
} // namespace

TrackListModel::TrackListModel(const base::TextLookup& texts) : texts_(texts) {}

TrackListModel::~TrackListModel() = default;

std::string TrackListModel::columnText(std::size_t row, Column column) const
{
    const Row& r = rows_.at(row);
    switch (column) {
    case Column::Number:
        return r.numberText;
    case Column::Title:
        return titleColumnText(*r.item);
    case Column::Artist:
        return r.item->artist;
    case Column::Album:
        return r.item->album;
    case Column::Length:
        return lengthColumnText(*r.item);
    case Column::Location:
        return r.item->path;
    }
    return {};
}

std::vector<TrackItem*> TrackListModel::checkedItems()
{
    std::vector<TrackItem*> out;
    for (Row& r : rows_)
        if (r.checked)
            out.push_back(r.item.get());
    return out;
}

std::vector<const TrackItem*> TrackListModel::checkedItems() const
{
    std::vector<const TrackItem*> out;
    for (const Row& r : rows_)
        if (r.checked)
            out.push_back(r.item.get());
    return out;
}

std::vector<std::size_t> TrackListModel::checkedRows() const
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].checked)
            out.push_back(i);
    return out;
}

void TrackListModel::select(std::optional<std::size_t> row)
{
    if (row && *row >= rows_.size())
        row.reset();
    if (row == selected_)
        return;
    selected_ = row;
    notifySelection();
}

void TrackListModel::insertRow(TrackItem item)
{
    Row r;
    r.checked = item.initiallyChecked;
    // The new row goes last, so a checked one takes the number after the checked rows already
    // there: with 3 checked it shows " 4", and no renumber() is needed.
    r.numberText = r.checked ? numberText(checkedCount() + 1) : kUncheckedText;
    r.item = std::make_unique<TrackItem>(std::move(item));
    // The observer hears of the row before and after it is appended, with the index it will have.
    if (observer_)
        observer_->rowAboutToBeInserted(rows_.size());
    rows_.push_back(std::move(r));
    if (observer_)
        observer_->rowInserted(rows_.size() - 1);
    // The totals grow by the new row alone: appending thousands of search
    // candidates stays linear.
    const TrackItem& added = *rows_.back().item;
    // Seconds are truncated per row before summing, as in recomputeTotals(), so the running totals
    // match a full recount.
    const std::uint64_t seconds = added.byteLength / disc::kBytesPerSecond;
    ++totals_.count;
    totals_.seconds += seconds;
    totals_.bytes += added.byteLength;
    if (rows_.back().checked) {
        ++totals_.checkedCount;
        totals_.checkedSeconds += seconds;
        totals_.checkedBytes += added.byteLength;
    }
    notifySummary();
}

CheckOutcome TrackListModel::setChecked(std::size_t row, bool checked)
{
    Row& r = rows_.at(row);
    // An unchanged box returns at once, with no notifications or renumbering.
    if (r.checked == checked)
        return CheckOutcome::Done;
    r.checked = checked;
    notifyRowChanged(row);
    if (!checked) {
        select(row);
        r.numberText = kUncheckedText;
        notifyRowChanged(row);
        recomputeTotals();
        renumber();
        return CheckOutcome::Done;
    }
    // A newly checked row with an estimated length is measured later when a requester is set,
    // otherwise at once through makeLengthExact().
    if (!r.item->lengthExact) {
        if (requester_)
            requester_(r.item->path); // the row keeps its estimate until the answer comes
        else if (!makeLengthExact(row))
            return CheckOutcome::FileError; // the row stays checked
    }
    select(row);
    recomputeTotals();
    renumber();
    return CheckOutcome::Done;
}

bool TrackListModel::lengthMeasured(const std::string& path, std::optional<std::uint32_t> byteLength)
{
    // waiting: some estimated row of this path is still there; rows that are already exact or
    // belong to other paths are skipped.
    bool waiting = false;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        TrackItem& item = *rows_[row].item;
        if (item.lengthExact || item.path != path)
            continue;
        waiting = true;
        if (byteLength) {
            item.byteLength = *byteLength;
            item.lengthExact = true;
            notifyRowChanged(row);
        }
    }
    if (waiting && byteLength)
        recomputeTotals();
    // Failure is reported only when a row was waiting: if its rows were deleted or measured
    // meanwhile, a nullopt answer still returns true.
    return byteLength.has_value() || !waiting;
}

bool TrackListModel::makeLengthExact(std::size_t row)
{
    TrackItem& item = *rows_.at(row).item;
    if (item.lengthExact)
        return true;
    // Without a measurer the length counts as unmeasurable, and false is returned.
    std::optional<std::uint32_t> length = measurer_ ? measurer_(item.path) : std::nullopt;
    if (!length)
        return false;
    item.byteLength = *length;
    item.lengthExact = true;
    notifyRowChanged(row);
    return true;
}

void TrackListModel::applyTags(const std::string& path, const std::string& title, const std::string& artist,
                               const std::string& album)
{
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        TrackItem& item = *rows_[row].item;
        // The same file can fill several rows, and each of them takes the tags.
        if (item.path != path)
            continue;
        item.title = base::cutUtf8(title, audio::kMaxTagTextBytes);
        item.artist = base::cutUtf8(artist, audio::kMaxTagTextBytes);
        item.album = base::cutUtf8(album, audio::kMaxTagTextBytes);
        notifyRowChanged(row);
    }
}

void TrackListModel::setExactLength(std::size_t row, std::uint32_t byteLength)
{
    TrackItem& item = *rows_.at(row).item;
    item.byteLength = byteLength;
    item.lengthExact = true;
    notifyRowChanged(row);
    recomputeTotals();
}

std::size_t TrackListModel::selectAll()
{
    std::size_t failures = 0;
    // setChecked() returns Done for rows already checked, so only rows that were unchecked and
    // then failed to measure are counted.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (setChecked(i, true) == CheckOutcome::FileError)
            ++failures;
    recomputeTotals();
    return failures;
}

void TrackListModel::selectNone()
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        setChecked(i, false);
    recomputeTotals();
}

void TrackListModel::deleteSelected()
{
    if (!selected_)
        return;
    const std::size_t row = *selected_;
    // The selection is cleared before the observer hears of the removal, so no selection is seen
    // while the row goes.
    selected_.reset();
    if (observer_)
        observer_->rowAboutToBeRemoved(row);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    if (observer_)
        observer_->rowRemoved(row);
    modified_ = true;
    // The row that moved into the deleted place is selected, or the new last row when the last one
    // was deleted: deleting row 2 of 3 selects row 1.
    if (!rows_.empty())
        selected_ = std::min(row, rows_.size() - 1);
    notifySelection();
    recomputeTotals();
    renumber();
}

void TrackListModel::deleteAll()
{
    modified_ = true;
    clearRows();
}

void TrackListModel::clearRows()
{
    removeRowsWhere([](const Row&) { return true; });
}

void TrackListModel::removeUncheckedRows()
{
    // No renumber() follows, because numbers count only checked rows and removing unchecked ones
    // keeps their order.
    removeRowsWhere([](const Row& r) { return !r.checked; });
}

void TrackListModel::removeRowsWhere(const std::function<bool(const Row&)>& condition)
{
    // A bulk removal resets the observer's whole view instead of announcing rows one by one.
    if (observer_)
        observer_->rowsAboutToBeReset();
    std::erase_if(rows_, condition);
    // Indices shift after erase_if, so the selection and any drag in progress are dropped.
    selected_.reset();
    dragging_ = false;
    if (observer_)
        observer_->rowsReset();
    notifySelection();
    recomputeTotals();
}

void TrackListModel::removeRow(std::size_t row)
{
    if (row >= rows_.size())
        return;
    // A selection below the removed row moves up one to stay on the same row: with row 5 selected,
    // removing row 2 gives 4.
    if (selected_ && *selected_ == row)
        selected_.reset();
    else if (selected_ && *selected_ > row)
        --*selected_;
    if (observer_)
        observer_->rowAboutToBeRemoved(row);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    if (observer_)
        observer_->rowRemoved(row);
    notifySelection();
    recomputeTotals();
    renumber();
}

void TrackListModel::moveUp()
{
    if (!selected_ || *selected_ == 0)
        return;
    const std::size_t row = *selected_;
    // swapRows() carries the selection along with its row, so the moved row stays selected.
    swapRows(row - 1, row);
    modified_ = true;
    renumber();
}

void TrackListModel::moveDown()
{
    if (!selected_ || *selected_ + 1 >= rows_.size())
        return;
    const std::size_t row = *selected_;
    swapRows(row, row + 1);
    modified_ = true;
    renumber();
}

void TrackListModel::swapRows(std::size_t a, std::size_t b)
{
    if (a == b || a >= rows_.size() || b >= rows_.size())
        return;
    std::swap(rows_[a], rows_[b]);
    if (selected_ == a)
        selected_ = b;
    else if (selected_ == b)
        selected_ = a;
    notifyRowChanged(a);
    notifyRowChanged(b);
    notifySelection();
}

void TrackListModel::beginDrag(std::size_t row)
{
    if (row >= rows_.size())
        return;
    select(row);
    dragging_ = true;
}

void TrackListModel::dragOver(std::size_t row)
{
    // Nothing happens without a drag in progress, or when the cursor re-enters the dragged row
    // itself.
    if (!dragging_ || !selected_ || row >= rows_.size() || row == *selected_)
        return;
    // Swapping with the entered row moves the dragged row there in one step, even across several
    // rows.
    swapRows(*selected_, row);
    modified_ = true;
    select(row);
    notifySummary();
}

void TrackListModel::endDrag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    renumber();
}

void TrackListModel::renumber()
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].checked)
            continue;
        std::string text = numberText(++n);
        // Only rows whose text changes are reported, so renumbering after a change near the end
        // touches few rows.
        if (text != rows_[i].numberText) {
            rows_[i].numberText = std::move(text);
            notifyRowChanged(i);
        }
    }
    modified_ = true;
    notifySummary();
}

void TrackListModel::newLayout()
{
    layoutPath_.clear();
    // modified_ is cleared before clearRows(), which does not set it again, so a new layout starts
    // unmodified; deleteAll() sets it instead.
    modified_ = false;
    clearRows();
}

std::string TrackListModel::statusText() const
{
    const MinutesSeconds ms = minutesSeconds(totals_.bytes);
    return texts_.format(kTextTotals, static_cast<int>(totals_.count), static_cast<int>(ms.minutes),
                         static_cast<int>(ms.seconds));
}

std::string TrackListModel::checkedText() const
{
    const MinutesSeconds ms = minutesSeconds(totals_.checkedBytes);
    return texts_.format(totals_.checkedCount == 1 ? kTextCheckedTotalsOne : kTextCheckedTotals,
                         static_cast<int>(totals_.checkedCount), static_cast<int>(ms.minutes),
                         static_cast<int>(ms.seconds));
}

std::string tocLine(const base::TextLookup& texts, std::size_t number, const TrackItem& item)
{
    const MinutesSeconds ms = minutesSeconds(item.byteLength);
    const std::string title = titleColumnText(item);
    const int n = static_cast<int>(number);
    const int minutes = static_cast<int>(ms.minutes);
    const int seconds = static_cast<int>(ms.seconds);
    if (item.artist.empty())
        return texts.format(kTextTocLineWithoutArtist, n, title.c_str(), minutes, seconds) + "\n";
    char head[32];
    std::snprintf(head, sizeof head, "%d\t", n);
    char tail[48];
    std::snprintf(tail, sizeof tail, "\t%02d:%02d\n", minutes, seconds);
    // The artist and title are joined by concatenation, not passed to snprintf, so the fixed
    // buffers put no limit on their length.
    return head + item.artist + " - " + title + tail;
}

std::string TrackListModel::copyTocText() const
{
    std::string text;
    std::size_t n = 0;
    for (const Row& r : rows_)
        if (r.checked)
            text += tocLine(texts_, ++n, *r.item);
    return text + "\n";
}

CommandStates TrackListModel::commandStates() const
{
    CommandStates s;
    const bool any = selected_.has_value();
    // Delete, Play and Properties need a selected row, while Burn needs any row, checked or not.
    s.remove = s.play = s.property = any;
    s.moveUp = any && *selected_ > 0;
    s.moveDown = any && *selected_ + 1 < rows_.size();
    s.burn = !rows_.empty();
    s.save = modified_;
    return s;
}

std::string TrackListModel::windowTitle() const
{
    const std::string name = layoutPath_.empty() ? texts_.text(kTextNewLayout) : fileTitleFromPath(layoutPath_);
    // The name is spliced in at "%s" rather than formatted, so a "%" in a file name stays as it
    // is.
    const std::string_view format = kWindowTitleFormat;
    const std::size_t at = format.find("%s");
    std::string title(format.substr(0, at));
    title += name;
    title += format.substr(at + 2);
    return title;
}

void TrackListModel::setLayoutPath(std::string path)
{
    layoutPath_ = std::move(path);
    notifySummary();
}

void TrackListModel::markSaved(std::string path)
{
    layoutPath_ = std::move(path);
    modified_ = false;
    notifySummary();
}

std::size_t TrackListModel::checkedCount() const
{
    return static_cast<std::size_t>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.checked; }));
}

void TrackListModel::recomputeTotals()
{
    Totals t;
    // A full pass over every row, used after any change that can alter lengths or checks.
    for (const Row& r : rows_) {
        const std::uint64_t seconds = r.item->byteLength / disc::kBytesPerSecond;
        ++t.count;
        t.seconds += seconds;
        // Seconds sum whole seconds per row, so they can differ from bytes: two rows of 1.5 s give
        // 2 seconds but 3 seconds of bytes.
        t.bytes += r.item->byteLength;
        if (r.checked) {
            ++t.checkedCount;
            t.checkedSeconds += seconds;
            t.checkedBytes += r.item->byteLength;
        }
    }
    totals_ = t;
    notifySummary();
}

void TrackListModel::notifyRowChanged(std::size_t row)
{
    // Every notification is skipped while no observer is set.
    if (observer_)
        observer_->rowChanged(row);
}

void TrackListModel::notifySelection()
{
    if (observer_)
        observer_->selectionChanged();
}

void TrackListModel::notifySummary()
{
    if (observer_)
        observer_->summaryChanged();
}

} // namespace layout
