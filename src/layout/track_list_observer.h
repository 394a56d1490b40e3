#pragma once
#include <cstddef>

namespace layout {

// What a view of the track list needs to hear to stay in step with it.
class TrackListObserver {
public:
    virtual ~TrackListObserver() = default;
    // Each structural change is announced before and reported after it.
    virtual void rowAboutToBeInserted(std::size_t row) = 0;
    virtual void rowInserted(std::size_t row) = 0;
    virtual void rowAboutToBeRemoved(std::size_t row) = 0;
    virtual void rowRemoved(std::size_t row) = 0;
    // Any number of rows go at once (all of them, or every unchecked row).
    virtual void rowsAboutToBeReset() = 0;
    virtual void rowsReset() = 0;
    // Any text or the check state of the row changed.
    virtual void rowChanged(std::size_t row) = 0;
    virtual void selectionChanged() = 0;
    // Totals, window title or command states may have changed.
    virtual void summaryChanged() = 0;
};

} // namespace layout
