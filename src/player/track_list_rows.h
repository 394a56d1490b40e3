/*
 * Adapts the CD layout's track list model to the player's list interface: each call is passed on
 * unchanged to the model, so rows, selection and stored lengths are the model's own.
 */
#pragma once
#include "layout/track_list_model.h"
#include "player/player_list.h"

namespace player {

// The CD layout's track list as a list the player plays from.
class TrackListRows final : public PlayerList {
public:
    explicit TrackListRows(layout::TrackListModel& tracks) : tracks_(tracks) {}

    std::size_t rowCount() const override { return tracks_.rowCount(); }
    const layout::TrackItem& item(std::size_t row) const override { return tracks_.item(row); }
    std::optional<std::size_t> selectedRow() const override { return tracks_.selectedRow(); }
    void select(std::size_t row) override { tracks_.select(row); }
    void setExactLength(std::size_t row, std::uint32_t byteLength) override { tracks_.setExactLength(row, byteLength); }

private:
    // Held by reference: the model must outlive this adapter.
    layout::TrackListModel& tracks_;
};

} // namespace player
