#pragma once
#include <QDialog>

#include <memory>
#include <optional>

#include "app/settings.h"
#include "base/notifier.h"
#include "base/text_lookup.h"
#include "player/player_controller.h"
#include "player/wave_out.h"
#include "ui/qt_notifier.h"
#include "ui/qt_prompter.h"

class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace ui {

// The "Internal Mini Player": a modeless window over the core's player
// controller with the title and time display, the position slider (dragging
// shows the time, the release seeks), Previous, Play, Stop, Next and Close,
// and the output volume. It opens at the settings' "Player" position and
// volume and keeps both there when it closes. The output's reports, the
// producer's blocks and the main window's requests (1246, 1251) reach the
// controller through the window's notifier on the GUI thread.
class PlayerWindow final : public QDialog, public base::ViewObserver<player::PlayerView> {
    Q_OBJECT
public:
    PlayerWindow(std::unique_ptr<player::WaveOut> output, app::Settings& settings, const base::TextLookup& texts,
                 base::Notifier* log, QWidget* parent = nullptr);
    ~PlayerWindow() override;

    player::PlayerController& controller() { return *controller_; }
    // Where the main window posts messages 1246 and 1251.
    base::Notifier& notifier() { return notifier_; }
    // Keeps the window's position (its frame's top left corner) and the
    // volume in the settings.
    void storePosition();
    void retranslate();

    void viewChanged(const player::PlayerView& view) override;
    void closeView(bool accepted) override;

    // For tests: the controls.
    QLabel* titleLabel() const { return title_; }
    QLabel* timeLabel() const { return time_; }
    QSlider* positionSlider() const { return position_; }
    QSlider* volumeSlider() const { return volume_; }
    QPushButton* playButton() const { return play_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* closeButton() const { return close_; }

signals:
    // The window has closed; the main window lets it go.
    void closed();

public slots:
    // Escape and the close box: the Close button.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Puts the window's frame (its top left corner) at the place.
    void placeFrameAt(QPoint place);
    void buildControls();
    void connectControls();

    app::Settings& settings_;
    std::unique_ptr<player::WaveOut> output_;
    QtPrompter prompter_;
    QtNotifier notifier_;
    std::unique_ptr<player::PlayerController> controller_;
    bool rendering_ = false;

    QLabel* title_ = nullptr;
    QLabel* time_ = nullptr;
    QSlider* position_ = nullptr;
    QLabel* volumeLabel_ = nullptr;
    QSlider* volume_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* close_ = nullptr;
    QTimer* timer_ = nullptr;
    QTimer* seekDelay_ = nullptr; // a key's seek waits for the next key this long
    std::optional<QPoint> framePlace_; // where the frame goes once the window manager has made it
};

} // namespace ui
