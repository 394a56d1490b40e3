#pragma once
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

#include "app/settings.h"
#include "base/notifier.h"
#include "base/text_lookup.h"
#include "layout/track_list_model.h"
#include "player/player_list.h"
#include "player/track_list_rows.h"
#include "player/wave_out.h"
#include "ui/player_window.h"

namespace ui {

// The main window's side of the mini player. Play (Ctrl+P) and a
// double-click on a row open the player window on the first use and let it
// play the list's selected row; while it is open they post it message 1246.
// A burn's start and the program's exit close it with message 1251. The
// window is let go once it has closed.
class PlayerHost final : public QObject {
    Q_OBJECT
public:
    using OutputFactory = std::function<std::unique_ptr<player::WaveOut>()>;

    // The track list plays from the layout; a search list joins with setList.
    PlayerHost(layout::TrackListModel& tracks, app::Settings& settings, const base::TextLookup& texts,
               base::Notifier* log, QWidget* mainWindow);
    ~PlayerHost() override;

    void setList(player::ListKind kind, player::PlayerList* list);
    // The sound output of windows opened from now on (default: the desktop's).
    void setOutputFactory(OutputFactory factory) { makeOutput_ = std::move(factory); }

    // Plays the selected row of the list; nothing happens without one.
    void play(player::ListKind kind);
    // Message 1251; the window's position is kept in the settings at once.
    void close();
    PlayerWindow* window() const { return window_; }

private:
    app::Settings& settings_;
    const base::TextLookup& texts_;
    base::Notifier* log_;
    QWidget* mainWindow_;
    player::TrackListRows trackRows_;
    std::array<player::PlayerList*, 2> lists_{};
    OutputFactory makeOutput_;
    QPointer<PlayerWindow> window_;
};

} // namespace ui
