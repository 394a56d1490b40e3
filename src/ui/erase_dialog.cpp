/*
 * Shows a modal erase dialog in front of driver::EraseController, which holds the erase logic. The
 * dialog forwards the method combo box, the erase button and every cancel path to the controller.
 * It redraws itself from each EraseView the controller passes to viewChanged, and closeView ends
 * the dialog. Messages arriving at the notifier are handed back to the controller's handle method.
 */
#include "ui/erase_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "driver/cdr_driver.h"
#include "driver/tray_commands.h"
#include "ui/dialog_texts.h"

namespace ui {

namespace {

constexpr const char* kSection = "ERASE_DIALOG";

QString qt(const std::string& text) { return QString::fromStdString(text); }


} // namespace

EraseDialog::EraseDialog(driver::CDRDriver& driver, const base::TextLookup& texts, base::Notifier* log,
                         QWidget* parent)
    : QDialog(parent), texts_(texts), prompter_(this),
      notifier_([this](base::Message m) { controller_->handle(m); })
{
    controller_ = std::make_unique<driver::EraseController>(driver, texts, notifier_, prompter_, log);
    setModal(true);

    group_ = new QGroupBox(this);
    methods_ = new QComboBox(group_);
    description_ = new QLabel(group_);
    description_->setWordWrap(true);
    description_->setMinimumSize(360, 64);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* groupLayout = new QVBoxLayout(group_);
    groupLayout->addWidget(methods_);
    groupLayout->addWidget(description_);

    erase_ = new QPushButton(this);
    erase_->setDefault(true);
    cancel_ = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(erase_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group_);
    layout->addLayout(buttons);

    connect(methods_, &QComboBox::currentIndexChanged, this, [this](int index) { controller_->setMethod(index); });
    connect(erase_, &QPushButton::clicked, this, [this] { controller_->erase(); });
    connect(cancel_, &QPushButton::clicked, this, &EraseDialog::reject);
    retranslate();
    // The observer is attached last, once the widgets that viewChanged writes into exist.
    controller_->setObserver(this);
}

void EraseDialog::retranslate()
{
    group_->setTitle(dialogText(texts_, kSection, "1"));
    cancel_->setText(dialogText(texts_, kSection, "2"));
    controller_->retranslate();
}

void EraseDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && controller_)
        retranslate();
    QDialog::changeEvent(event);
}

EraseDialog::~EraseDialog()
{
    // Release a worker waiting on a message, then wait for it to end.
    controller_->setObserver(nullptr);
    notifier_.shutdown();
    // Resetting here destroys the controller while the dialog's widgets and notifier are still
    // alive.
    controller_.reset();
}

void EraseDialog::viewChanged(const driver::EraseView& view)
{
    setWindowTitle(qt(view.caption));
    // Signals are blocked while the list is rebuilt, so clearing and refilling the combo box does
    // not send index changes back to setMethod.
    const QSignalBlocker blocker(methods_);
    methods_->clear();
    for (const std::string& method : view.methods)
        methods_->addItem(qt(method));
    methods_->setCurrentIndex(view.method);
    methods_->setEnabled(view.methodsEnabled);
    erase_->setText(qt(view.eraseText));
    erase_->setEnabled(view.eraseEnabled);
    // While the controller is closing, Cancel is disabled and the cursor shows busy.
    cancel_->setEnabled(!controller_->closing());
    description_->setText(qt(view.description));
    if (controller_->closing())
        setCursor(Qt::BusyCursor);
}

void EraseDialog::closeView(bool accepted)
{
    // done() ends exec() in runEraseCommand with the matching result.
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

// This does not call QDialog::reject; the dialog closes only when the controller calls closeView.
void EraseDialog::reject()
{
    // Cancel, Escape and the close box: a running erase is stopped first.
    controller_->pressCancel();
}

void runEraseCommand(driver::CDRDriver* driver, const base::TextLookup& texts, base::Notifier* log,
                     QWidget* parent)
{
    // Without a driver no dialog opens; the user gets the no-driver message instead.
    if (!driver) {
        QtPrompter prompter(parent);
        driver::showNoDriver(texts, prompter);
        return;
    }
    EraseDialog dialog(*driver, texts, log, parent);
    dialog.exec();
}

} // namespace ui
