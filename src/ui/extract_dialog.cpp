/*
 * Builds the extraction progress window and copies each ExtractionView the controller sends
 * through viewChanged onto its widgets; the controller ends the window through closeView. Worker
 * messages reach the controller's handle() through the QtNotifier handed to it as its notifier.
 * The controller starts only from showEvent. The destructor detaches the observer and shuts the
 * notifier down before destroying the controller, so a worker blocked on a message is released
 * before the controller waits for it.
 */
#include "ui/extract_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialog_texts.h"

namespace ui {

namespace {
constexpr const char* kSection = "EXTRACT_DIALOG";
} // namespace

// The lambda reads controller_ when a message arrives, not when it is made, so it uses the
// controller built in the body below.
ExtractDialog::ExtractDialog(cdimport::ExtractJob job, const base::TextLookup& texts, base::Prompter& prompter,
                             base::Notifier* mainWindow, base::Notifier* log, QWidget* parent)
    : QDialog(parent), texts_(texts), notifier_([this](base::Message m) { controller_->handle(m); })
{
    controller_ = std::make_unique<cdimport::ExtractionController>(
        std::move(job), cdimport::ExtractionController::Services{texts, prompter, notifier_, mainWindow, log});
    setModal(true);

    trackLabel_ = new QLabel(this);
    track_ = new QLabel(this);
    track_->setMinimumWidth(320);
    bar_ = new QProgressBar(this);
    // The bar spans 0 to 100 to take view.barPercent directly; its own text is hidden because
    // percent_ shows the percentage instead.
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    percent_ = new QLabel(this);
    elapsedLabel_ = new QLabel(this);
    elapsed_ = new QLabel(this);
    estimatedLabel_ = new QLabel(this);
    estimated_ = new QLabel(this);
    cancel_ = new QPushButton(this);

    auto* grid = new QGridLayout;
    grid->addWidget(trackLabel_, 0, 0);
    // Row 0 has the track name spanning columns 1 and 2, and row 1 has the bar spanning columns 0
    // and 1 with the percentage in column 2.
    grid->addWidget(track_, 0, 1, 1, 2);
    grid->addWidget(bar_, 1, 0, 1, 2);
    grid->addWidget(percent_, 1, 2);
    grid->addWidget(elapsedLabel_, 2, 0);
    grid->addWidget(elapsed_, 2, 1);
    grid->addWidget(estimatedLabel_, 3, 0);
    grid->addWidget(estimated_, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &ExtractDialog::reject);
    retranslate();
    // The observer is attached last, so any viewChanged call finds every widget built and
    // labelled.
    controller_->setObserver(this);
}

ExtractDialog::~ExtractDialog()
{
    // Release a worker waiting on a message, then wait for it to end.
    controller_->setObserver(nullptr);
    notifier_.shutdown();
    controller_.reset();
}

void ExtractDialog::retranslate()
{
    trackLabel_->setText(dialogText(texts_, kSection, "1000"));
    elapsedLabel_->setText(dialogText(texts_, kSection, "1001"));
    estimatedLabel_->setText(dialogText(texts_, kSection, "1002"));
    cancel_->setText(dialogText(texts_, kSection, "2"));
}

void ExtractDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        controller_->retranslate();
    }
    QDialog::changeEvent(event);
}

void ExtractDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Started once the window is up, so that its end cannot come before it shows.
    controller_->start();
}

void ExtractDialog::viewChanged(const cdimport::ExtractionView& view)
{
    setWindowTitle(qtText(view.caption));
    track_->setText(qtText(view.currentTrack));
    bar_->setValue(view.barPercent);
    percent_->setText(qtText(view.percentText));
    elapsed_->setText(qtText(view.elapsedText));
    estimated_->setText(qtText(view.estimatedText));
    cancel_->setEnabled(view.cancelEnabled);
    // The busy cursor is only ever set here, never cleared, because a closing controller ends the
    // window through closeView.
    if (controller_->closing())
        setCursor(Qt::BusyCursor);
}

void ExtractDialog::closeView(bool accepted)
{
    // Cancel only asks the controller to stop, and the window closes only when the controller
    // calls this.
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

void ExtractDialog::reject()
{
    // Cancel, Escape and the close box: the worker stops before its next read.
    controller_->pressCancel();
}

} // namespace ui
