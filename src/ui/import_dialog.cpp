/*
 * Builds the import window and wires each widget to a call on the import controller, which does
 * the drive work and sends back a whole ImportView that viewChanged copies onto the widgets. The
 * constructor builds the widgets, then the controller, then attaches the observer and opens it,
 * and starts the medium timer last. The destructor stops the timer, saves the settings and
 * releases the worker before the controller goes. The dialog also serves the controller as match
 * chooser and extraction runner, showing those dialogs modally over itself.
 */
#include "ui/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/import_settings_io.h"
#include "app/recorder_session.h"
#include "import/import_messages.h"
#include "ui/dialog_texts.h"
#include "ui/extract_dialog.h"
#include "ui/inexact_match_dialog.h"

namespace ui {

namespace {

constexpr const char* kSection = "IMPORT_DIALOG";

// The buttons in their order, by their control numbers in the language file's section.
constexpr const char* kButtonKeys[] = {"1001", "1002", "1003", "1004", "1005", "1006", "1007", "2"};

// Column widths of the track list; the first holds a check box and "99".
constexpr int kColumnWidths[] = {72, 270, 75};

} // namespace

ImportDialog::ImportDialog(Context context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ownPrompter_(this),
      prompter_(context_.prompter ? *context_.prompter : ownPrompter_),
      notifier_([this](base::Message m) { controller_->handle(m); })
{
    setModal(true);
    buildWidgets();
    // Without a transport maker from the context, one is built from the transport settings and the
    // texts.
    device::PromptingTransportMaker maker = context_.makeTransport;
    if (!maker)
        maker = device::promptingTransportMaker(app::transportSettingsFor(context_.settings, context_.paths),
                                                context_.texts);
    controller_ = std::make_unique<cdimport::ImportController>(
        app::importSettingsFrom(context_.settings, context_.paths),
        cdimport::ImportController::Services{context_.texts, prompter_, notifier_,
                                             context_.chooser ? *context_.chooser : *this,
                                             context_.musicBrainzSpacing, std::move(maker)});
    retranslate();
    controller_->setObserver(this);
    // open() comes after the observer is attached, so any view it sends reaches the widgets built
    // above.
    controller_->open();

    timer_ = new QTimer(this);
    // With the default 2000 ms, the medium is checked every two seconds for as long as the dialog
    // lives.
    timer_->setInterval(static_cast<int>(context_.pollInterval.count()));
    connect(timer_, &QTimer::timeout, this, [this] { controller_->pollMedium(); });
    timer_->start();
}

ImportDialog::~ImportDialog()
{
    timer_->stop();
    // The settings are saved while the controller still exists, before the worker is released.
    app::keepImportSettings(controller_->settings(), context_.settings);
    // Release a lookup waiting on a message, then wait for its thread.
    controller_->setObserver(nullptr);
    notifier_.shutdown();
    controller_.reset();
}

void ImportDialog::buildWidgets()
{
    deviceLabel_ = new QLabel(this);
    devices_ = new QComboBox(this);
    devices_->setMinimumWidth(300);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(deviceLabel_);
    deviceRow->addWidget(devices_, 1);

    tracks_ = new QTreeWidget(this);
    tracks_->setRootIsDecorated(false);
    tracks_->setColumnCount(3);
    tracks_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int c = 0; c < 3; ++c)
        tracks_->header()->resizeSection(c, kColumnWidths[c]);
    tracks_->setMinimumSize(420, 260);
    status_ = new QLabel(this);
    secure_ = new QCheckBox(this);
    accurateRip_ = new QCheckBox(this);
    flac_ = new QCheckBox(this);

    auto* buttonColumn = new QVBoxLayout;
    for (std::size_t i = 0; i < std::size(kButtonKeys); ++i) {
        buttons_.push_back(new QPushButton(this));
        // A stretch above Close pushes it to the bottom of the column, apart from the seven
        // command buttons.
        if (static_cast<Button>(i) == Button::Close)
            buttonColumn->addStretch();
        buttonColumn->addWidget(buttons_.back());
    }
    auto* body = new QHBoxLayout;
    auto* listColumn = new QVBoxLayout;
    listColumn->addLayout(deviceRow);
    listColumn->addWidget(tracks_, 1);
    listColumn->addWidget(secure_);
    listColumn->addWidget(accurateRip_);
    listColumn->addWidget(flac_);
    listColumn->addWidget(status_);
    body->addLayout(listColumn, 1);
    body->addLayout(buttonColumn);
    setLayout(body);

    connect(devices_, &QComboBox::activated, this, [this](int index) { controller_->selectReader(index); });
    // Only the check-box column is reported. renderRows blocks this list's signals, so its own
    // setCheckState calls are not echoed back to the controller.
    connect(tracks_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0)
            controller_->setChecked(tracks_->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
    connect(tracks_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { controller_->play({tracks_->indexOfTopLevelItem(item)}); });
    connect(secure_, &QCheckBox::toggled, this, [this](bool on) { controller_->setSecure(on); });
    connect(accurateRip_, &QCheckBox::toggled, this, [this](bool on) { controller_->setAccurateRip(on); });
    connect(flac_, &QCheckBox::toggled, this, [this](bool on) { controller_->setFlac(on); });
    connect(button(Button::Play), &QPushButton::clicked, this, [this] { controller_->play(selectedRows()); });
    connect(button(Button::Stop), &QPushButton::clicked, this, [this] { controller_->stopPlaying(); });
    connect(button(Button::Eject), &QPushButton::clicked, this, [this] { controller_->eject(); });
    connect(button(Button::Reload), &QPushButton::clicked, this, [this] { controller_->loadDisc(); });
    connect(button(Button::QueryCddb), &QPushButton::clicked, this, [this] { controller_->queryCddb(); });
    connect(button(Button::QueryMusicBrainz), &QPushButton::clicked, this, [this] { controller_->queryMusicBrainz(); });
    // The dialog passes itself as the extraction runner, so runExtraction below shows the progress
    // window.
    connect(button(Button::Extract), &QPushButton::clicked, this, [this] { controller_->extract(*this); });
    connect(button(Button::Close), &QPushButton::clicked, this, &ImportDialog::reject);
}

void ImportDialog::retranslate()
{
    const base::TextLookup& texts = context_.texts;
    deviceLabel_->setText(dialogText(texts, kSection, "1000"));
    secure_->setText(dialogText(texts, kSection, "1008"));
    accurateRip_->setText(dialogText(texts, kSection, "1009"));
    flac_->setText(dialogText(texts, kSection, "1010"));
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setText(dialogText(texts, kSection, kButtonKeys[i]));
    tracks_->setHeaderLabels({qtText(texts.text(cdimport::kTextNumberColumn)),
                              qtText(texts.text(cdimport::kTextTitleColumn)),
                              qtText(texts.text(cdimport::kTextLengthColumn))});
}

void ImportDialog::changeEvent(QEvent* event)
{
    // Ignored while controller_ is still null during construction.
    if (event->type() == QEvent::LanguageChange && controller_) {
        retranslate();
        controller_->retranslate();
    }
    QDialog::changeEvent(event);
}

void ImportDialog::viewChanged(const cdimport::ImportView& view)
{
    setWindowTitle(qtText(view.caption));
    {
        // Signals are blocked while the box is refilled, so refilling it cannot send a reader
        // change back to the controller.
        const QSignalBlocker blocker(devices_);
        devices_->clear();
        for (const std::string& device : view.devices)
            devices_->addItem(qtText(device));
        devices_->setCurrentIndex(view.device);
    }
    renderRows(view);
    status_->setText(qtText(view.status));
    {
        // Each blocker keeps setChecked from firing toggled and sending back the value just
        // received.
        const QSignalBlocker blocker(secure_);
        secure_->setChecked(view.secure);
        const QSignalBlocker verifyBlocker(accurateRip_);
        accurateRip_->setChecked(view.accurateRip);
        const QSignalBlocker flacBlocker(flac_);
        flac_->setChecked(view.flac);
    }
    // For example, commands enabled while closing disables every button including Close, and
    // commands disabled while not closing leaves only Close enabled.
    const bool enabled = view.commandsEnabled && !controller_->closing();
    for (QPushButton* b : buttons_)
        b->setEnabled(enabled);
    button(Button::Close)->setEnabled(!controller_->closing());
    tracks_->setEnabled(enabled);
    devices_->setEnabled(enabled);
    secure_->setEnabled(enabled);
    accurateRip_->setEnabled(enabled);
    flac_->setEnabled(enabled);
    if (controller_->closing() || view.driveBusy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void ImportDialog::renderRows(const cdimport::ImportView& view)
{
    const QSignalBlocker blocker(tracks_);
    // Rows are compared by number, title and length only. A change in checked state alone keeps
    // the existing items, so the selection survives and only the check boxes are updated below.
    const bool sameRows = view.rows.size() == shownRows_.size()
        && std::equal(view.rows.begin(), view.rows.end(), shownRows_.begin(), [](const auto& a, const auto& b) {
               return a.number == b.number && a.title == b.title && a.length == b.length;
           });
    if (!sameRows) {
        tracks_->clear();
        for (const cdimport::ImportRow& row : view.rows) {
            auto* item = new QTreeWidgetItem({qtText(row.number), qtText(row.title), qtText(row.length)});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            tracks_->addTopLevelItem(item);
        }
        // The current item is set only when the rows were rebuilt and the index is in range, so -1
        // or a too-large index leaves it as it is.
        if (view.firstSelected >= 0 && view.firstSelected < tracks_->topLevelItemCount())
            tracks_->setCurrentItem(tracks_->topLevelItem(view.firstSelected));
    }
    // Check states are applied on every view because a checking change alone does not rebuild the
    // rows.
    for (std::size_t i = 0; i < view.rows.size(); ++i)
        tracks_->topLevelItem(static_cast<int>(i))->setCheckState(0, view.rows[i].checked ? Qt::Checked : Qt::Unchecked);
    shownRows_ = view.rows;
}

std::vector<int> ImportDialog::selectedRows() const
{
    std::vector<int> rows;
    // Rows come back in list order, whatever order they were selected in, so selecting row 5 and
    // then row 2 gives {2, 5}.
    for (int i = 0; i < tracks_->topLevelItemCount(); ++i)
        if (tracks_->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void ImportDialog::closeView(bool accepted)
{
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

void ImportDialog::reject()
{
    // Close, Escape and the close box: a running lookup is cancelled first.
    controller_->pressClose();
}

std::optional<std::size_t> ImportDialog::choose(const cdimport::MatchChoice& choice)
{
    // Blocks in a nested event loop until the user answers, returning nullopt on Cancel.
    return chooseMatch(choice, context_.texts, this);
}

void ImportDialog::runExtraction(cdimport::ExtractJob job)
{
    // Shares this dialog's prompter and its main-window and log notifiers, and returns once the
    // extraction window closes.
    ExtractDialog dialog(std::move(job), context_.texts, prompter_, context_.mainWindow, context_.log, this);
    dialog.exec();
}

void runImportCommand(ImportDialog::Context context, QWidget* parent)
{
    ImportDialog dialog(std::move(context), parent);
    dialog.exec();
}

} // namespace ui
