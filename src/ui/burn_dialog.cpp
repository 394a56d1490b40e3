/*
 * A Qt dialog that shows one burn session and passes the user's choices to it. The constructor
 * builds five stacked pages, one per BurnPage value, plus an action and a cancel button, then
 * registers the dialog as the session's observer. From then on the session drives it: each
 * viewChanged call redraws every widget from the view, while widget signals go back to the
 * session's setters, muted by rendering_ during a redraw. Messages for the session arrive through
 * a QtNotifier owned here, which is shut down after the session is destroyed. runBurnNow prepares
 * a burn, runs the dialog modally and copies the resulting settings back.
 */
#include "ui/burn_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/burn_settings_io.h"
#include "burn/burn_messages.h"
#include "ui/qt_notifier.h"

namespace ui {

namespace {

// Every text coming from the session or the text table passes through here; QString::fromStdString
// reads the bytes as UTF-8.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The stage labels' marks.
QString stageText(const std::string& label, burn::StageMark mark)
{
    // Active gets a play triangle and Done a check mark; Waiting, or any value not matched, falls
    // through to five spaces, so the labels stay roughly in line.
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

// Valid only because the constructor adds the pages in the order of BurnPage's numeric values.
int pageIndex(burn::BurnPage page)
{
    return static_cast<int>(page);
}

// Fills a choice list with the view's entries and selects one.
void setChoices(QComboBox* box, const std::vector<std::string>& entries, int selected)
{
    // clear() emits currentIndexChanged with -1 and the refill emits it again; the handlers drop
    // -1 and ignore the rest while rendering_ is set.
    box->clear();
    for (const auto& entry : entries)
        box->addItem(qs(entry));
    box->setCurrentIndex(selected);
}

// The flags leave the cell enabled but neither selectable nor editable; vertical centring is
// always added to the given alignment.
QTableWidgetItem* cell(const std::string& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(qs(text));
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// The loudness table shows this many rows before it scrolls.
constexpr int kLoudnessRowsShown = 6;

} // namespace

BurnDialog::BurnDialog(burn::PreparedBurn burn, const base::TextLookup& texts, base::Prompter& prompter,
                       base::Notifier* log, burn::Ejector& ejector, QWidget* parent)
    : QDialog(parent), texts_(texts)
{
    // The session gets this notifier as a service, so it must exist first; a message is handled
    // only while session_ is set, so one delivered after the session is reset is dropped.
    notifier_ = std::make_unique<QtNotifier>([this](base::Message m) {
        if (session_)
            session_->handle(m);
    });
    session_ = std::make_unique<burn::BurnSession>(
        std::move(burn), burn::BurnSession::Services{texts, prompter, *notifier_, log, ejector});

    // Added in BurnPage order: pageIndex turns a page straight into this widget's index.
    pages_ = new QStackedWidget(this);
    pages_->addWidget(buildSettingsPage());                              // BurnPage::Settings
    pages_->addWidget(buildProgressPage());                              // BurnPage::Progress
    pages_->addWidget(buildMessagePage(errorHeading_, errorText_));      // BurnPage::Error
    pages_->addWidget(buildSuccessPage());                                // BurnPage::Success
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

    // retranslate needs every label built above, and the observer is attached last, after every
    // widget that viewChanged writes exists.
    retranslate();
    session_->setObserver(this);
}

void BurnDialog::retranslate()
{
    // Only the fixed labels come from the text table here; the texts carried by each view are the
    // session's to retranslate.
    simulate_->setText(qs(texts_.text(burn::kTextSimulate)));
    writeCd_->setText(qs(texts_.text(burn::kTextWriteCd)));
    speedLabel_->setText(qs(texts_.text(burn::kTextWritingSpeed)));
    normalize_->setText(qs(texts_.text(burn::kTextNormalize)));
    normalizeByLabel_->setText(qs(texts_.text(burn::kTextNormalizeBy)));
    targetLabel_->setText(qs(texts_.text(burn::kTextLoudnessTarget)));
    resamplerLabel_->setText(qs(texts_.text(burn::kTextResampling)));
    exactLength_->setText(qs(texts_.text(burn::kTextExactLengths)));
    cdText_->setText(qs(texts_.text(burn::kTextWriteCdText)));
    verify_->setText(qs(texts_.text(burn::kTextVerifyAfterBurning)));
    errorHeading_->setText(qs(texts_.text(burn::kTextErrorPage)));
    cancelledHeading_->setText(qs(texts_.text(burn::kTextCancelledPage)));
    session_->retranslate();
}

void BurnDialog::changeEvent(QEvent* event)
{
    // A language change before the session exists is ignored, since retranslate calls into the
    // session.
    if (event->type() == QEvent::LanguageChange && session_)
        retranslate();
    QDialog::changeEvent(event);
}

BurnDialog::~BurnDialog()
{
    // Stop the burn threads and wait for them while the notifier still exists.
    if (session_)
        session_->setObserver(nullptr);
    // The observer was detached first, so stopping the session calls no view method on a dialog
    // being destroyed; the notifier is shut down only once the session is gone.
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
    normalize_->setObjectName("normalize");
    // Created in the order of the rows: the Tab key follows it.
    normalizeByLabel_ = new QLabel(page);
    normalizeBy_ = new QComboBox(page);
    normalizeBy_->setObjectName("normalizeMode");
    normalizeByLabel_->setBuddy(normalizeBy_);
    targetLabel_ = new QLabel(page);
    target_ = new QLineEdit(page);
    target_->setObjectName("loudnessTarget");
    // Wide enough for a seven-character text such as "-000000", plus 16 pixels of margin.
    target_->setMaximumWidth(target_->fontMetrics().horizontalAdvance(QStringLiteral("-000000")) + 16);
    targetLabel_->setBuddy(target_);
    targetRefusal_ = new QLabel(page);
    targetRefusal_->setObjectName("loudnessTargetRefusal");
    // The refusal shows in dark red beside the field and stays hidden until the session reports
    // one.
    targetRefusal_->setStyleSheet("color: #a00000");
    targetRefusal_->setWordWrap(true);
    targetRefusal_->hide();
    resamplerLabel_ = new QLabel(page);
    resampler_ = new QComboBox(page);
    resampler_->setObjectName("resampler");
    resamplerLabel_->setBuddy(resampler_);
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
    form->addRow(normalizeByLabel_, normalizeBy_);
    auto* target = new QHBoxLayout;
    target->addWidget(target_);
    target->addWidget(targetRefusal_, 1);
    form->addRow(targetLabel_, target);
    form->addRow(resamplerLabel_, resampler_);
    form->addRow(exactLength_);
    form->addRow(cdText_);
    form->addRow(verify_);

    // Each handler passes a user's change to the session; rendering_ is true while viewChanged
    // sets these same widgets, so redraws are not echoed back as edits.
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
    connect(normalizeBy_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!rendering_ && index >= 0)
            session_->setNormalizeMode(static_cast<audio::NormalizeMode>(index));
    });
    // textEdited, unlike textChanged, fires only on the user's typing, so the setText in
    // renderSettingsPage never triggers it.
    connect(target_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!rendering_)
            session_->setLoudnessTarget(text.toStdString());
    });
    connect(resampler_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!rendering_ && index >= 0)
            session_->setResampler(static_cast<audio::ResamplerKind>(index));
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
    // One label per stage slot; viewChanged reads stageLabels and stages at the same positions, so
    // both must hold at least as many entries as stages_.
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
    // The loudness pre-pass's results, kept in view while the disc is written.
    progressLoudness_ = buildLoudnessTable("loudness", page);
    box->addWidget(progressLoudness_);
    box->addStretch();
    return page;
}

QWidget* BurnDialog::buildSuccessPage()
{
    QWidget* page = buildMessagePage(successStatus_, successSummary_);
    // The loudness of the tracks as burned, under the summary.
    successLoudness_ = buildLoudnessTable("successLoudness", page);
    // Index 2 is just after the message page's heading and body and before its stretch.
    static_cast<QBoxLayout*>(page->layout())->insertWidget(2, successLoudness_);
    return page;
}

QTableWidget* BurnDialog::buildLoudnessTable(const char* name, QWidget* page)
{
    // Four columns, filled by renderLoudness in the order track, integrated loudness, true peak,
    // gain.
    auto* table = new QTableWidget(0, 4, page);
    table->setObjectName(name);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->hide();
    return table;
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
    // The whole dialog is redrawn from the view on every call; rendering_ brackets the redraw so
    // the signal handlers ignore the changes made here.
    rendering_ = true;
    setWindowTitle(qs(view.caption));
    pages_->setCurrentIndex(pageIndex(view.page));

    simulate_->setChecked(view.parameters.simulate);
    writeCd_->setChecked(!view.parameters.simulate);
    renderSettingsPage(view.parameters, view);
    renderLoudness(progressLoudness_, view);
    renderLoudness(successLoudness_, view);

    for (std::size_t i = 0; i < stages_.size(); ++i) {
        stages_[i]->setText(stageText(view.stageLabels[i], view.stages[i]));
        QFont font = stages_[i]->font();
        font.setBold(view.stages[i] == burn::StageMark::Active);
        stages_[i]->setFont(font);
        // A stage whose label is empty is hidden altogether.
        stages_[i]->setVisible(!view.stageLabels[i].empty());
    }
    times_->setText(qs(view.timeText));
    times_->setVisible(!view.timeText.empty());
    bar_->setValue(view.progressPercent);
    bar_->setFormat(qs(view.progressText));

    errorText_->setText(qs(view.errorText));
    successStatus_->setText(qs(view.statusText));
    QString summary = qs(view.summaryText);
    // The written note is added only to a successful real write, only when a note function was set
    // and only when it returns text; any verify text follows it.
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
    // The busy cursor is set here once closing begins and is never unset by this method.
    if (session_->closing())
        setCursor(Qt::BusyCursor);
    // Only the ended pages are fitted, since their wrapped texts decide the height.
    if (session_->ended())
        fitPage();
    rendering_ = false;
}

void BurnDialog::renderSettingsPage(const burn::BurnParameters& p, const burn::BurnDialogView& view)
{
    setChoices(speed_, view.speedList, p.speedIndex);
    normalize_->setChecked(p.normalize);
    setChoices(normalizeBy_, view.normalizeModeList, static_cast<int>(p.normalizeMode));
    normalizeBy_->setEnabled(p.normalize);
    normalizeByLabel_->setEnabled(p.normalize);
    // The text being typed is left alone (and its cursor with it).
    if (target_->text() != qs(p.loudnessTarget))
        target_->setText(qs(p.loudnessTarget));
    // The target field and its label are enabled together, as the parameters say whether the
    // target is used.
    target_->setEnabled(p.loudnessTargetUsed());
    targetLabel_->setEnabled(p.loudnessTargetUsed());
    targetRefusal_->setText(qs(p.loudnessTargetRefusal));
    targetRefusal_->setVisible(!p.loudnessTargetRefusal.empty());
    setChoices(resampler_, view.resamplerList, static_cast<int>(p.resampler));
    exactLength_->setChecked(p.exactLength);
    cdText_->setChecked(p.cdText);
    cdText_->setEnabled(p.cdTextEnabled);
    // Verify is shown checked only when it is both wanted and possible.
    verify_->setChecked(p.verify && p.verifyEnabled);
    verify_->setEnabled(p.verifyEnabled);
}

void BurnDialog::renderLoudness(QTableWidget* table, const burn::BurnDialogView& view)
{
    QStringList headings;
    for (const auto& heading : view.loudnessHeadings)
        headings << qs(heading);
    table->setHorizontalHeaderLabels(headings);
    // As many rows as the view has loudness rows; with none, the table is hidden below.
    table->setRowCount(static_cast<int>(view.loudness.size()));
    for (int r = 0; r < table->rowCount(); ++r) {
        const burn::LoudnessRow& row = view.loudness[static_cast<std::size_t>(r)];
        int c = 0;
        for (const std::string* text : {&row.track, &row.integrated, &row.truePeak, &row.gain})
            table->setItem(r, c++, cell(*text, Qt::AlignRight));
    }
    const bool shown = !view.loudness.empty();
    if (shown) {
        // Every heading in full (the numbers are narrower) and up to six
        // rows without scrolling: the window grows to fit the table.
        const int rows = std::min(table->rowCount(), kLoudnessRowsShown);
        const int rowHeight = table->verticalHeader()->defaultSectionSize();
        // With 10 rows the height covers the header, 6 rows and both frame edges, and the width
        // gains a scroll bar's width; with 4 rows it covers the header and 4 rows, and no scroll
        // bar width is added.
        table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + rows * rowHeight +
                              2 * table->frameWidth());
        int width = 2 * table->frameWidth();
        for (int c = 0; c < table->columnCount(); ++c)
            width += table->horizontalHeader()->sectionSizeHint(c);
        if (table->rowCount() > kLoudnessRowsShown)
            width += table->verticalScrollBar()->sizeHint().width();
        table->setMinimumWidth(width);
    }
    table->setVisible(shown);
}

void BurnDialog::fitPage()
{
    // The message pages wrap their text: the window grows to show every line.
    layout()->activate();
    // heightForWidth gives the wrapped labels' height at the present width, and sizeHint covers
    // the case where it reports -1; the window only grows here, never shrinks.
    const int needed = std::max(heightForWidth(width()), sizeHint().height());
    if (needed > height())
        resize(width(), needed);
}

void BurnDialog::closeView(bool accepted)
{
    // Ends the modal exec() in runBurnNow with the matching result.
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

void BurnDialog::showLog()
{
    // The dialog does not open the log itself; runBurnNow connects this signal to the caller's
    // function, when one is given.
    emit logRequested();
}

void BurnDialog::pressAction()
{
    // The session decides what the action button does on the current page.
    session_->pressAction();
    // A refused target is corrected where it is refused.
    if (!session_->view().parameters.loudnessTargetRefusal.empty())
        target_->setFocus();
}

void BurnDialog::pressCancel()
{
    // Whatever the cancel button does on the current page is likewise left to the session.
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
    // The burn settings are rebuilt from the application's settings on every call, so the dialog
    // opens with the stored choices.
    context.settings = app::burnSettingsFrom(settings);
    std::optional<burn::PreparedBurn> prepared = burn::burnNow(context);
    // burnNow prepared nothing: no dialog is shown and the result is false.
    if (!prepared)
        return false;
    BurnDialog dialog(std::move(*prepared), context.texts, context.prompter, log, ejector, parent);
    if (showLogWindow)
        QObject::connect(&dialog, &BurnDialog::logRequested, &dialog, [&showLogWindow] { showLogWindow(); });
    dialog.setWrittenNote(writtenNote);
    dialog.exec();
    // The settings page's values were applied by the OK button (unchanged otherwise).
    app::keepBurnSettings(dialog.session().settings(), settings);
    // True only when the burn succeeded as a real write; a successful simulation returns false.
    return dialog.session().state() == burn::BurnState::Succeeded && !dialog.session().settings().simulate;
}

} // namespace ui
