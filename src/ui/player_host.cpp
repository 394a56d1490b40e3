#include "ui/player_host.h"

#include "player/player_messages.h"
#include "qtaudio/qt_wave_out.h"

namespace ui {

PlayerHost::PlayerHost(layout::TrackListModel& tracks, app::Settings& settings, const base::TextLookup& texts,
                       base::Notifier* log, QWidget* mainWindow)
    : settings_(settings), texts_(texts), log_(log), mainWindow_(mainWindow), trackRows_(tracks),
      makeOutput_([] { return std::make_unique<qtaudio::QtWaveOut>(); })
{
    lists_[static_cast<std::size_t>(player::ListKind::TrackList)] = &trackRows_;
}

PlayerHost::~PlayerHost()
{
    delete window_;
}

void PlayerHost::setList(player::ListKind kind, player::PlayerList* list)
{
    lists_[static_cast<std::size_t>(kind)] = list;
    if (window_)
        window_->controller().setList(kind, list);
}

void PlayerHost::play(player::ListKind kind)
{
    const player::PlayerList* list = lists_[static_cast<std::size_t>(kind)];
    if (!list || !list->selectedRow())
        return;
    if (window_) {
        base::Message play;
        play.id = player::kMsgPlayerPlay;
        play.wParam = static_cast<int>(kind);
        window_->notifier().post(std::move(play));
        return;
    }
    window_ = new PlayerWindow(makeOutput_(), settings_, texts_, log_, mainWindow_);
    for (std::size_t k = 0; k < lists_.size(); ++k)
        window_->controller().setList(static_cast<player::ListKind>(k), lists_[k]);
    connect(window_, &PlayerWindow::closed, this, [this] {
        window_->deleteLater();
        window_ = nullptr;
    });
    window_->show();
    window_->controller().play(kind);
}

void PlayerHost::close()
{
    if (!window_)
        return;
    window_->storePosition();
    base::Message close;
    close.id = player::kMsgClosePlayer;
    window_->notifier().send(std::move(close));
}

} // namespace ui
