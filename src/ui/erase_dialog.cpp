#include "ui/erase_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "driver/cdr_driver.h"
#include "driver/driver_messages.h"
#include "driver/tray_commands.h"

namespace ui {

namespace {

constexpr const char* kSection = "ERASE_DIALOG";

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A control's text from the language file, else the built-in one.
QString controlText(const base::TextLookup& texts, const char* key, const char* builtin)
{
    const std::string translated = texts.controlText(kSection, key);
    return translated.empty() ? QString::fromUtf8(builtin) : qt(translated);
}

} // namespace

EraseDialog::EraseDialog(driver::CDRDriver& driver, const base::TextLookup& texts, QWidget* parent)
    : QDialog(parent), prompter_(this), notifier_([this](base::Message m) { onMessage(m); })
{
    controller_ = std::make_unique<driver::EraseController>(driver, texts, notifier_, prompter_);
    setWindowTitle(controlText(texts, "Title", "Erase CD-RW"));
    setModal(true);

    auto* group = new QGroupBox(QString::fromUtf8("Please select the erase method to be used"), this);
    methods_ = new QComboBox(group);
    for (const std::string& method : controller_->methodTexts())
        methods_->addItem(qt(method));
    description_ = new QLabel(group);
    description_->setWordWrap(true);
    description_->setMinimumSize(360, 64);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(methods_);
    groupLayout->addWidget(description_);

    erase_ = new QPushButton(qt(controller_->eraseButtonText()), this);
    erase_->setDefault(true);
    cancel_ = new QPushButton(controlText(texts, "2", "Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(erase_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(methods_, &QComboBox::currentIndexChanged, this, [this](int index) {
        controller_->setMethod(index);
        refresh();
    });
    connect(erase_, &QPushButton::clicked, this, &EraseDialog::onErase);
    connect(cancel_, &QPushButton::clicked, this, &EraseDialog::reject);
    refresh();
}

EraseDialog::~EraseDialog()
{
    // Release a worker waiting on a message, then wait for it to end.
    notifier_.shutdown();
    controller_->join();
}

void EraseDialog::onErase()
{
    controller_->erase();
    refresh();
}

void EraseDialog::onMessage(const base::Message& message)
{
    controller_->handle(message);
    refresh();
    if (message.id == driver::kMsgEraseFinished)
        accept();
    else if (message.id == driver::kMsgEraseFailed)
        done(QDialog::Rejected);
}

void EraseDialog::refresh()
{
    const bool enabled = controller_->controlsEnabled();
    methods_->setEnabled(enabled);
    erase_->setEnabled(enabled);
    cancel_->setEnabled(enabled);
    description_->setText(qt(controller_->description()));
}

void EraseDialog::reject()
{
    // Escape and the close box do nothing while the recorder is erasing.
    if (controller_->state() == driver::EraseController::State::Erasing)
        return;
    QDialog::reject();
}

void EraseDialog::closeEvent(QCloseEvent* event)
{
    if (controller_->state() == driver::EraseController::State::Erasing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void runEraseCommand(driver::CDRDriver* driver, const base::TextLookup& texts, QWidget* parent)
{
    if (!driver) {
        QtPrompter prompter(parent);
        driver::showNoDriver(texts, prompter);
        return;
    }
    EraseDialog dialog(*driver, texts, parent);
    dialog.exec();
}

} // namespace ui
