#include "ui/player_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "player/exact_length.h"

namespace ui {

namespace {

// The position timer's period.
constexpr int kTickMilliseconds = 300;
// PageUp and PageDown on the position slider, in seconds.
constexpr int kPageStepSeconds = 10;
// How long the keys must rest before the playback follows the handle.
constexpr int kKeySeekDelayMilliseconds = 250;

// The style of the position slider: the left button sets the handle where
// it is pressed.
class AbsoluteClickStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

PlayerWindow::PlayerWindow(std::unique_ptr<player::WaveOut> output, app::Settings& settings,
                           const base::TextLookup& texts, base::Notifier* log, QWidget* parent)
    : QDialog(parent), settings_(settings), output_(std::move(output)), prompter_(this),
      notifier_([this](base::Message m) {
          if (controller_)
              controller_->handle(m);
      })
{
    setModal(false);
    buildControls();

    const long watchdog = settings.mp3DecoderWatchDog;
    player::PlayerController::Services services{texts, prompter_, notifier_, log, watchdog};
    // The exact length of an estimated row is measured under the wait cursor.
    services.measure = [&texts, watchdog](const std::string& path) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const std::optional<std::uint32_t> length = player::measureExactLength(path, texts, watchdog);
        QGuiApplication::restoreOverrideCursor();
        return length;
    };
    controller_ = std::make_unique<player::PlayerController>(*output_, services);
    if (controller_->outputOpen())
        controller_->setVolume(settings_.playerVolume);
    connectControls();
    retranslate();
    controller_->setObserver(this);
    placeFrameAt(QPoint(settings_.playerX, settings_.playerY));
}

void PlayerWindow::placeFrameAt(QPoint place)
{
    // Before it is shown the window has no frame, and a window manager
    // places what it is given as the inside: offset it by the main window's
    // frame, which the window manager draws alike.
    QPoint inside = place;
    if (const QWidget* main = parentWidget(); main && main->isVisible())
        inside += main->geometry().topLeft() - main->frameGeometry().topLeft();
    adjustSize();
    setGeometry(QRect(inside, size()));
    framePlace_ = place;
}

PlayerWindow::~PlayerWindow()
{
    // Release the producer if it waits on a message, then wait for it.
    controller_->setObserver(nullptr);
    notifier_.shutdown();
    controller_.reset();
}

void PlayerWindow::buildControls()
{
    title_ = new QLabel(this);
    title_->setMinimumWidth(320);
    time_ = new QLabel(this);
    time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    position_ = new QSlider(Qt::Horizontal, this);
    // A click on the groove puts the handle under the pointer and starts a
    // drag there, instead of stepping by pages while the button is held.
    auto* positionStyle = new AbsoluteClickStyle;
    positionStyle->setParent(position_);
    position_->setStyle(positionStyle);
    position_->setPageStep(kPageStepSeconds);
    seekDelay_ = new QTimer(this);
    seekDelay_->setSingleShot(true);
    seekDelay_->setInterval(kKeySeekDelayMilliseconds);
    previous_ = new QPushButton(this);
    play_ = new QPushButton(this);
    stop_ = new QPushButton(this);
    next_ = new QPushButton(this);
    close_ = new QPushButton(this);
    volumeLabel_ = new QLabel(this);
    volume_ = new QSlider(Qt::Horizontal, this);
    volume_->setRange(0, 100);

    auto* display = new QHBoxLayout;
    display->addWidget(title_, 1);
    display->addWidget(time_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {previous_, play_, stop_, next_, close_})
        buttons->addWidget(button);
    auto* volume = new QHBoxLayout;
    volume->addWidget(volumeLabel_);
    volume->addWidget(volume_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(display);
    layout->addWidget(position_);
    layout->addLayout(buttons);
    layout->addLayout(volume);

    timer_ = new QTimer(this);
    timer_->start(kTickMilliseconds);
}

void PlayerWindow::connectControls()
{
    connect(previous_, &QPushButton::clicked, this, [this] { controller_->previous(); });
    connect(play_, &QPushButton::clicked, this, [this] { controller_->play(); });
    connect(stop_, &QPushButton::clicked, this, [this] { controller_->stop(); });
    connect(next_, &QPushButton::clicked, this, [this] { controller_->next(); });
    connect(close_, &QPushButton::clicked, this, &PlayerWindow::reject);
    connect(timer_, &QTimer::timeout, this, [this] { controller_->tick(); });
    // Pressing and dragging show the time under the pointer; the release
    // moves the playback there, once.
    connect(position_, &QSlider::sliderPressed, this,
            [this] { controller_->moveSlider(position_->sliderPosition(), true); });
    connect(position_, &QSlider::sliderMoved, this, [this](int seconds) { controller_->moveSlider(seconds, true); });
    connect(position_, &QSlider::sliderReleased, this, [this] {
        seekDelay_->stop();
        controller_->moveSlider(position_->sliderPosition(), false);
    });
    // Keys and the wheel step the handle; the playback follows once the
    // steps pause, so that a held key does not restart it at every step.
    connect(position_, &QSlider::actionTriggered, this, [this](int action) {
        if (rendering_ || position_->isSliderDown() || action == QAbstractSlider::SliderMove
            || action == QAbstractSlider::SliderNoAction)
            return;
        controller_->moveSlider(position_->sliderPosition(), true);
        seekDelay_->start();
    });
    connect(seekDelay_, &QTimer::timeout, this, [this] { controller_->moveSlider(position_->sliderPosition(), false); });
    connect(volume_, &QSlider::valueChanged, this, [this](int percent) {
        if (!rendering_)
            controller_->setVolume(percent);
    });
}

void PlayerWindow::retranslate()
{
    controller_->retranslate();
}

void PlayerWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && controller_)
        retranslate();
    QDialog::changeEvent(event);
}

void PlayerWindow::viewChanged(const player::PlayerView& view)
{
    rendering_ = true;
    setWindowTitle(qt(view.caption));
    title_->setText(qt(view.title));
    time_->setText(qt(view.time));
    position_->setRange(0, view.sliderMaximum);
    if (!position_->isSliderDown())
        position_->setValue(view.sliderPosition);
    volume_->setValue(view.volumePercent);
    previous_->setText(qt(view.previousText));
    play_->setText(qt(view.playText));
    stop_->setText(qt(view.stopText));
    next_->setText(qt(view.nextText));
    close_->setText(qt(view.closeText));
    volumeLabel_->setText(qt(view.volumeText));
    rendering_ = false;
}

void PlayerWindow::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Once the frame is known: a frame unlike the main window's is put
    // where it was kept, once.
    if (framePlace_ && frameGeometry() != geometry()) {
        const QPoint place = *framePlace_;
        framePlace_.reset();
        if (pos() != place)
            move(place);
    }
}

void PlayerWindow::storePosition()
{
    // pos() is the frame's top left corner, which move() takes back.
    settings_.playerX = pos().x();
    settings_.playerY = pos().y();
    settings_.playerVolume = controller_->view().volumePercent;
}

void PlayerWindow::closeView(bool accepted)
{
    storePosition();
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
    emit closed();
}

void PlayerWindow::reject()
{
    controller_->pressClose();
}

} // namespace ui
