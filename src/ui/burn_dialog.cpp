#include "ui/burn_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/burn_settings_io.h"
#include "burn/burn_messages.h"
#include "ui/qt_notifier.h"

namespace ui {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The stage labels' marks.
QString stageText(const std::string& label, burn::StageMark mark)
{
    switch (mark) {
    case burn::StageMark::Active:
        return QStringLiteral("\u25B6  ") + qs(label);
    case burn::StageMark::Done:
        return QStringLiteral("\u2714  ") + qs(label);
    case burn::StageMark::Waiting:
        break;
    }
    return QStringLiteral("     ") + qs(label);
}

int pageIndex(burn::BurnPage page)
{
    return static_cast<int>(page);
}

} // namespace

BurnDialog::BurnDialog(burn::PreparedBurn burn, const base::TextLookup& texts, base::Prompter& prompter,
                       base::Notifier* log, burn::Ejector& ejector, QWidget* parent)
    : QDialog(parent), texts_(texts)
{
    notifier_ = std::make_unique<QtNotifier>([this](base::Message m) {
        if (session_)
            session_->handle(m);
    });
    session_ = std::make_unique<burn::BurnSession>(
        std::move(burn), burn::BurnSession::Services{texts, prompter, *notifier_, log, ejector});

    pages_ = new QStackedWidget(this);
    pages_->addWidget(buildSettingsPage());                              // BurnPage::Settings
    pages_->addWidget(buildProgressPage());                              // BurnPage::Progress
    pages_->addWidget(buildMessagePage(errorHeading_, errorText_));      // BurnPage::Error
    pages_->addWidget(buildMessagePage(successStatus_, successSummary_)); // BurnPage::Success
    pages_->addWidget(buildMessagePage(cancelledHeading_, cancelledBody_)); // BurnPage::Cancelled

    action_ = new QPushButton(this);
    cancel_ = new QPushButton(this);
    action_->setDefault(true);
    connect(action_, &QPushButton::clicked, this, &BurnDialog::pressAction);
    connect(cancel_, &QPushButton::clicked, this, &BurnDialog::pressCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(action_);
    buttons->addWidget(cancel_);

    auto* box = new QVBoxLayout(this);
    box->addWidget(pages_);
    box->addLayout(buttons);
    setMinimumWidth(420);

    retranslate();
    session_->setObserver(this);
}

void BurnDialog::retranslate()
{
    simulate_->setText(qs(texts_.text(burn::kTextSimulate)));
    writeCd_->setText(qs(texts_.text(burn::kTextWriteCd)));
    speedLabel_->setText(qs(texts_.text(burn::kTextWritingSpeed)));
    normalize_->setText(qs(texts_.text(burn::kTextNormalize)));
    exactLength_->setText(qs(texts_.text(burn::kTextExactLengths)));
    cdText_->setText(qs(texts_.text(burn::kTextWriteCdText)));
    verify_->setText(qs(texts_.text(burn::kTextVerifyAfterBurning)));
    errorHeading_->setText(qs(texts_.text(burn::kTextErrorPage)));
    cancelledHeading_->setText(qs(texts_.text(burn::kTextCancelledPage)));
    session_->retranslate();
}

void BurnDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && session_)
        retranslate();
    QDialog::changeEvent(event);
}

BurnDialog::~BurnDialog()
{
    // Stop the burn threads and wait for them while the notifier still exists.
    if (session_)
        session_->setObserver(nullptr);
    session_.reset();
    notifier_->shutdown();
}

QWidget* BurnDialog::buildSettingsPage()
{
    auto* page = new QWidget(this);
    simulate_ = new QRadioButton(page);
    writeCd_ = new QRadioButton(page);
    speed_ = new QComboBox(page);
    speedLabel_ = new QLabel(page);
    normalize_ = new QCheckBox(page);
    exactLength_ = new QCheckBox(page);
    cdText_ = new QCheckBox(page);
    verify_ = new QCheckBox(page);
    verify_->setObjectName("verify");
    auto* form = new QFormLayout(page);
    auto* mode = new QHBoxLayout;
    mode->addWidget(simulate_);
    mode->addWidget(writeCd_);
    mode->addStretch();
    form->addRow(mode);
    form->addRow(speedLabel_, speed_);
    form->addRow(normalize_);
    form->addRow(exactLength_);
    form->addRow(cdText_);
    form->addRow(verify_);

    connect(simulate_, &QRadioButton::toggled, this, [this](bool on) {
        if (!rendering_)
            session_->setSimulate(on);
    });
    connect(speed_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!rendering_ && index >= 0)
            session_->setSpeedIndex(index);
    });
    connect(normalize_, &QCheckBox::toggled, this, [this](bool on) {
        if (!rendering_)
            session_->setNormalize(on);
    });
    connect(exactLength_, &QCheckBox::toggled, this, [this](bool on) {
        if (!rendering_)
            session_->setExactLength(on);
    });
    connect(cdText_, &QCheckBox::toggled, this, [this](bool on) {
        if (!rendering_)
            session_->setCdText(on);
    });
    connect(verify_, &QCheckBox::toggled, this, [this](bool on) {
        if (!rendering_)
            session_->setVerify(on);
    });
    return page;
}

QWidget* BurnDialog::buildProgressPage()
{
    auto* page = new QWidget(this);
    auto* box = new QVBoxLayout(page);
    for (auto& label : stages_) {
        label = new QLabel(page);
        box->addWidget(label);
    }
    bar_ = new QProgressBar(page);
    bar_->setRange(0, 100);
    bar_->setTextVisible(true);
    box->addWidget(bar_);
    times_ = new QLabel(page);
    times_->setObjectName("verifyTimes");
    box->addWidget(times_);
    box->addStretch();
    return page;
}

QWidget* BurnDialog::buildMessagePage(QLabel*& heading, QLabel*& body)
{
    auto* page = new QWidget(this);
    auto* box = new QVBoxLayout(page);
    heading = new QLabel(page);
    heading->setWordWrap(true);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    body = new QLabel(page);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(heading);
    box->addWidget(body);
    box->addStretch();
    return page;
}

void BurnDialog::viewChanged(const burn::BurnDialogView& view)
{
    rendering_ = true;
    setWindowTitle(qs(view.caption));
    pages_->setCurrentIndex(pageIndex(view.page));

    simulate_->setChecked(view.parameters.simulate);
    writeCd_->setChecked(!view.parameters.simulate);
    speed_->clear();
    for (const auto& entry : view.speedList)
        speed_->addItem(qs(entry));
    speed_->setCurrentIndex(view.parameters.speedIndex);
    normalize_->setChecked(view.parameters.normalize);
    exactLength_->setChecked(view.parameters.exactLength);
    cdText_->setChecked(view.parameters.cdText);
    cdText_->setEnabled(view.parameters.cdTextEnabled);
    verify_->setChecked(view.parameters.verify && view.parameters.verifyEnabled);
    verify_->setEnabled(view.parameters.verifyEnabled);

    for (std::size_t i = 0; i < stages_.size(); ++i) {
        stages_[i]->setText(stageText(view.stageLabels[i], view.stages[i]));
        QFont font = stages_[i]->font();
        font.setBold(view.stages[i] == burn::StageMark::Active);
        stages_[i]->setFont(font);
        stages_[i]->setVisible(!view.stageLabels[i].empty());
    }
    times_->setText(qs(view.timeText));
    times_->setVisible(!view.timeText.empty());
    bar_->setValue(view.progressPercent);
    bar_->setFormat(qs(view.progressText));

    errorText_->setText(qs(view.errorText));
    successStatus_->setText(qs(view.statusText));
    QString summary = qs(view.summaryText);
    if (view.page == burn::BurnPage::Success && !session_->settings().simulate && writtenNote_) {
        const std::string note = writtenNote_();
        if (!note.empty())
            summary += "\n\n" + qs(note);
    }
    if (!view.verifyText.empty())
        summary += "\n\n" + qs(view.verifyText);
    successSummary_->setText(summary);
    cancelledBody_->setText(qs(view.cancelledText));

    action_->setText(qs(view.actionText));
    action_->setEnabled(view.actionEnabled);
    // The ended pages have only Close: OK is hidden rather than left greyed out.
    action_->setVisible(!session_->ended());
    cancel_->setText(qs(view.cancelText));
    // Enter closes the success, failure and cancelled pages.
    cancel_->setDefault(session_->ended());
    action_->setDefault(!session_->ended());
    // Closing waits for the burn threads to leave the recorder.
    cancel_->setEnabled(!session_->closing());
    if (session_->closing())
        setCursor(Qt::BusyCursor);
    if (session_->ended())
        fitPage();
    rendering_ = false;
}

void BurnDialog::fitPage()
{
    // The message pages wrap their text: the window grows to show every line.
    layout()->activate();
    const int needed = std::max(heightForWidth(width()), sizeHint().height());
    if (needed > height())
        resize(width(), needed);
}

void BurnDialog::closeView(bool accepted)
{
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

void BurnDialog::showLog()
{
    emit logRequested();
}

void BurnDialog::pressAction()
{
    session_->pressAction();
}

void BurnDialog::pressCancel()
{
    session_->pressCancel();
}

void BurnDialog::reject()
{
    // Escape and the close box act as the Cancel button (a running burn is
    // cancelled first, the dialog closes on the next press), except that
    // stopping a real write is asked first.
    session_->requestClose();
}

bool runBurnNow(burn::BurnNowContext& context, app::Settings& settings, base::Notifier* log, burn::Ejector& ejector,
                QWidget* parent, const std::function<void()>& showLogWindow,
                const std::function<std::string()>& writtenNote)
{
    context.settings = app::burnSettingsFrom(settings);
    std::optional<burn::PreparedBurn> prepared = burn::burnNow(context);
    if (!prepared)
        return false;
    BurnDialog dialog(std::move(*prepared), context.texts, context.prompter, log, ejector, parent);
    if (showLogWindow)
        QObject::connect(&dialog, &BurnDialog::logRequested, &dialog, [&showLogWindow] { showLogWindow(); });
    dialog.setWrittenNote(writtenNote);
    dialog.exec();
    // The settings page's values were applied by the OK button (unchanged otherwise).
    app::keepBurnSettings(dialog.session().settings(), settings);
    return dialog.session().state() == burn::BurnState::Succeeded && !dialog.session().settings().simulate;
}

} // namespace ui
