#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "layout/track_item.h"

namespace player {

// The two lists the player plays from, with the numbers message 1246 carries.
enum class ListKind { TrackList = 0, SearchList = 1 };

// The rows of one list as the player sees them: the main window's track list
// or its search list. The player reads the items and the selected row, moves
// the selection on Next and Previous, and stores an estimated row's exact
// length once it has measured it. Used on the window's thread only.
class PlayerList {
public:
    virtual ~PlayerList() = default;
    virtual std::size_t rowCount() const = 0;
    virtual const layout::TrackItem& item(std::size_t row) const = 0;
    // The first selected row; empty when none is selected.
    virtual std::optional<std::size_t> selectedRow() const = 0;
    virtual void select(std::size_t row) = 0;
    // Stores the measured byte length, marks it exact and shows it.
    virtual void setExactLength(std::size_t row, std::uint32_t byteLength) = 0;
};

} // namespace player
