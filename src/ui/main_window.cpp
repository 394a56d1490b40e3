/*
 * Builds and runs the main window: the track list with its capacity gauge, the folding search pane
 * beside it in a splitter, the status bar labels, the menus and the log dialog, all working on the
 * shared layout tracks_. Menu actions are made from mainMenuEntries and dispatched through a
 * command-to-handler table; retranslate sets their texts from the language file, and
 * refreshCommands sets their enabled state after most changes. Worker messages arrive through a
 * QtNotifier and handleMessage routes them to the add flow, the options flow or the log. The
 * notifier must exist before the recorder and the add flow, the add flow before the layout files
 * and the search pane, and the destructor tears these down in a fixed order.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "app/about_text.h"
#include "app/closing.h"
#include "app/volume_control.h"
#include "burn/burn_now.h"
#include "burn/burn_session.h"
#include "driver/cdr_driver.h"
#include "driver/tray_commands.h"
#include "import/import_messages.h"
#include "layout/dropped_folders.h"
#include "layout/file_filters.h"
#include "layout/cue_album.h"
#include "layout/file_inspection.h"
#include "layout/properties_sheet.h"
#include "layout/layout_messages.h"
#include "layout/playlist_format.h"
#include "ui/burn_dialog.h"
#include "ui/capacity_gauge_widget.h"
#include "ui/cd_text_info_dialog.h"
#include "ui/cover_printer.h"
#include "ui/dialog_texts.h"
#include "ui/erase_dialog.h"
#include "ui/layout_file_dialogs.h"
#include "ui/import_dialog.h"
#include "ui/log_window.h"
#include "ui/main_menu.h"
#include "ui/main_menu_texts.h"
#include "ui/options_dialog.h"
#include "ui/player_host.h"
#include "ui/properties_dialog.h"
#include "ui/qt_notifier.h"
#include "ui/search_pane.h"
#include "ui/track_list_view.h"
#include "ui/track_table_model.h"
#include "ui/ui_messages.h"
#include "device/device_messages.h"

namespace ui {

namespace {
// The number column has a fixed width; every other column takes its width from the settings.
constexpr int kNumberColumnWidth = 56;

// Settings colours are 0x00BBGGRR.
QColor colourFromSetting(int value)
{
    // For example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The track list and the search list share colours and column widths.
void applyListLook(QTreeView* view, TrackTableModel* model, const app::Settings& settings)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, colourFromSetting(settings.backgroundColor));
    palette.setColor(QPalette::Text, colourFromSetting(settings.textColor));
    // Selected text stays white whatever the text colour in the settings is.
    palette.setColor(QPalette::HighlightedText, Qt::white);
    view->setPalette(palette);
    model->setColours(colourFromSetting(settings.backgroundColor), colourFromSetting(settings.textColor));

    QHeaderView* header = view->header();
    // Section indices are layout::Column values, so the header's column order has to match that
    // enum.
    header->resizeSection(static_cast<int>(layout::Column::Number), kNumberColumnWidth);
    header->resizeSection(static_cast<int>(layout::Column::Title), settings.titleWidth);
    header->resizeSection(static_cast<int>(layout::Column::Artist), settings.artistWidth);
    header->resizeSection(static_cast<int>(layout::Column::Album), settings.albumWidth);
    header->resizeSection(static_cast<int>(layout::Column::Length), settings.lengthWidth);
    header->resizeSection(static_cast<int>(layout::Column::Location), settings.locationWidth);
}
} // namespace

MainWindow::MainWindow(app::Settings& settings, const app::AppPaths& paths, base::TextLookup& texts,
                       base::Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), settings_(settings), paths_(paths), texts_(texts), prompter_(prompter), tracks_(texts)
{
    // Window-level drops are handled by dragEnterEvent and dropEvent below.
    setAcceptDrops(true);
    // openVolumeControl starts mixers only through this function object, trying each candidate
    // until one call returns true.
    startProgram_ = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    // The log is a child dialog that only showLog and the burn flow show; lines gather in it while
    // it is hidden.
    log_ = new LogWindow(texts_, this);
    buildCentralWidgets();
    buildMenus();
    applySettings();

    // Every worker message ends up in handleMessage. The recorder, the add flow, the options flow
    // and the player all take this notifier, so it is made first.
    notifier_ = std::make_unique<QtNotifier>([this](base::Message m) { handleMessage(std::move(m)); });
    setUpRecorder();
    // This runs after setUpRecorder so the device label can include the recorder's status. It also
    // gives the menu actions their texts, since buildMenus left them empty.
    retranslate();
    // The watchdog is copied into the inspector lambda here, so a later change to
    // mp3DecoderWatchDog does not reach files added afterwards.
    const long watchdog = settings_.mp3DecoderWatchDog;
    addFlow_ = std::make_unique<layout::AddFlow>(
        tracks_, *notifier_,
        [this, watchdog](const layout::AddRequest& request) { return layout::inspectFile(request, texts_, watchdog); });
    addFlow_->setObserver(this);
    layoutDialogs_ = std::make_unique<QtLayoutFileDialogs>(this, texts_, settings_);
    layoutFiles_ = std::make_unique<layout::LayoutFiles>(tracks_, *addFlow_, texts_, prompter_, *layoutDialogs_);
    buildSearchPane();
    player_ = std::make_unique<PlayerHost>(tracks_, settings_, texts_, notifier_.get(), this);
    // The search results are wrapped as a player list of their own, so a double-click there plays
    // from the search list rather than the layout. The clicked row is selected in the results
    // before play is asked for.
    searchRows_ = std::make_unique<player::TrackListRows>(searchPane_->controller().results());
    player_->setList(player::ListKind::SearchList, searchRows_.get());
    connect(searchPane_->searchList(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        searchPane_->controller().results().select(static_cast<std::size_t>(index.row()));
        player_->play(player::ListKind::SearchList);
    });
    refreshSummary();
    refreshCommands();
}

MainWindow::~MainWindow()
{
    // The player goes first (its producer logs here), then a sending add
    // thread is released, then the search and the add thread stop, then the views.
    player_.reset();
    // The search rows wrap the pane's results, so they go before the pane is deleted.
    searchRows_.reset();
    notifier_->shutdown();
    delete searchPane_;
    layoutFiles_.reset();
    // busy is read before the flow is destroyed. If the flow was still busy, its busy cursor is
    // still on the override stack and is popped at the end.
    const bool busy = addFlow_->busy();
    addFlow_.reset();
    options_.reset();
    recorder_.reset();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    // The view and its model are deleted here, ahead of QMainWindow's own child cleanup, which
    // would otherwise run after the members such as tracks_ that the model was built on are
    // already gone.
    delete view_;
    delete tableModel_;
}

base::Notifier& MainWindow::notifier()
{
    return *notifier_;
}

void MainWindow::setUpRecorder()
{
    // The recorder session is built first, sends its log lines to the notifier, and is set up from
    // the settings. The options flow comes last because it takes the session.
    recorder_ = std::make_unique<app::RecorderSession>(paths_, settings_, prompter_, texts_);
    recorder_->setLogWindow(notifier_.get());
    recorder_->setUp(settings_);
    findImageRecorder();
    options_ = std::make_unique<app::OptionsFlow>(settings_, paths_, *recorder_, texts_, *notifier_);
}

void MainWindow::findImageRecorder()
{
    // It is reset first, so a change that leaves no writer also clears the old image recorder.
    imageRecorder_.reset();
    const device::ScsiTransport* transport = recorder_->transport();
    // A match is tried only when there is both a driver and a current device entry; its vendor and
    // product are looked up in the virtual-drive file.
    const device::DeviceEntry* writer = transport && recorder_->driver() ? transport->currentEntry() : nullptr;
    if (writer)
        imageRecorder_ = app::findImageRecorder(paths_.virtualDriveFile(), writer->vendor, writer->product);
}

std::string MainWindow::writtenImageNote() const
{
    // The note is empty when no image recorder was found or lastImage gives an empty path.
    if (!imageRecorder_)
        return {};
    const std::filesystem::path image = app::lastImage(*imageRecorder_);
    return image.empty() ? std::string() : texts_.format(kTextImageWritten, image.c_str());
}

void MainWindow::buildCentralWidgets()
{
    // The track side holds the view, stretched, above the gauge. buildSearchPane later inserts the
    // search pane to its left.
    tableModel_ = new TrackTableModel(tracks_, texts_, this);
    view_ = new TrackListView;
    view_->setModel(tableModel_);
    gauge_ = new CapacityGaugeWidget(texts_);

    auto* trackSide = new QWidget;
    auto* box = new QVBoxLayout(trackSide);
    box->setContentsMargins(4, 4, 4, 0);
    box->addWidget(view_, 1);
    box->addWidget(gauge_);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->addWidget(trackSide);
    setCentralWidget(splitter_);

    deviceLabel_ = new QLabel(this);
    totalsLabel_ = new QLabel(this);
    checkedLabel_ = new QLabel(this);
    // The device label takes the spare width; the totals and checked counts stay at the right end.
    statusBar()->addWidget(deviceLabel_, 1);
    statusBar()->addPermanentWidget(totalsLabel_);
    statusBar()->addPermanentWidget(checkedLabel_);

    connect(tableModel_, &TrackTableModel::layoutSummaryChanged, this, &MainWindow::refreshSummary);
    // Selection lives both in tracks_ and in the view's selection model. This connection and the
    // one after it copy it each way, and syncingSelection_ stops the echo.
    connect(tableModel_, &TrackTableModel::layoutSelectionChanged, this, &MainWindow::syncSelectionToView);
    connect(tableModel_, &TrackTableModel::checkFileError, this, &MainWindow::showFileError);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::syncSelectionFromView);
    // A drag inside the list moves the row in tracks_ at each step, and the commands are refreshed
    // only when the drag ends.
    connect(view_, &TrackListView::rowDragStarted, this, [this](int row) {
        tracks_.beginDrag(static_cast<std::size_t>(row));
    });
    connect(view_, &TrackListView::rowDraggedOver, this, [this](int row) {
        tracks_.dragOver(static_cast<std::size_t>(row));
    });
    connect(view_, &TrackListView::rowDragEnded, this, [this] {
        tracks_.endDrag();
        refreshCommands();
    });
    connect(view_, &TrackListView::filesDropped, this, &MainWindow::dropFiles);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        tracks_.select(static_cast<std::size_t>(index.row()));
        play();
    });
    // Search rows dropped on the track list go to the search controller's addPaths rather than
    // straight to the add flow.
    connect(view_, &TrackListView::searchRowsDropped, this, [this](const QStringList& paths) {
        std::vector<std::string> files;
        for (const QString& path : paths)
            files.push_back(path.toStdString());
        searchPane_->controller().addPaths(files);
    });
}

void MainWindow::buildSearchPane()
{
    // The pane takes the add flow, so it is built here after the flow exists, not in
    // buildCentralWidgets.
    searchPane_ = new SearchPane(texts_, prompter_, *addFlow_, settings_.listFile != 0, settings_.mp3DecoderWatchDog,
                                 qs(settings_.searchFolder));
    splitter_->insertWidget(0, searchPane_);
    // After the insert the track side is index 1, and it alone grows with the window.
    splitter_->setStretchFactor(1, 1);
    applyListLook(searchPane_->searchList(), searchPane_->tableModel(), settings_);
    // "SearchPanel" 0: the left side starts folded away.
    const int left = settings_.searchPanel != 0 ? std::max(settings_.splitX, 0) : 0;
    // For example, splitX 250 in a 900-pixel-wide window gives sizes 250 and 650. The right side
    // is never given less than 1 pixel.
    splitter_->setSizes({left, std::max(width() - left, 1)});
}

void MainWindow::buildMenus()
{
    // Menus are added in kMenuTitles order, so menus_[m] is menu m. Each action starts without
    // text, which retranslate fills in, and is stored in actions_ under its command.
    for (std::size_t m = 0; m < std::size(kMenuTitles); ++m) {
        QMenu* menu = menuBar()->addMenu(QString());
        menus_.push_back(menu);
        for (const MenuEntry& entry : mainMenuEntries()) {
            if (entry.menu != static_cast<int>(m))
                continue;
            // No separator is put at the top of a menu that is still empty.
            if (entry.separatorBefore && !menu->isEmpty())
                menu->addSeparator();
            QAction* action = menu->addAction(QString());
            action->setShortcut(entry.accelerator);
            // Unavailable commands start disabled, and refreshCommands keeps them that way.
            action->setEnabled(entry.available);
            actions_[entry.command] = action;
        }
    }
    // Enter works from the keypad too.
    action(Command::Property)->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});

    // Each command is mapped to its handler. Exit is wired to close instead, so it passes through
    // closeEvent's confirmation.
    const std::pair<Command, void (MainWindow::*)()> handlers[] = {
        {Command::NewLayout, &MainWindow::newLayout},
        {Command::OpenLayout, &MainWindow::openLayout},
        {Command::Save, &MainWindow::saveLayout},
        {Command::SaveAs, &MainWindow::saveLayoutAs},
        {Command::ClearSearchResult, &MainWindow::clearSearchResult},
        {Command::Log, &MainWindow::showLog},
        {Command::AddFiles, &MainWindow::chooseAndAddFiles},
        {Command::Delete, &MainWindow::deleteSelected},
        {Command::DeleteAll, &MainWindow::deleteAll},
        {Command::MoveUp, &MainWindow::moveUp},
        {Command::MoveDown, &MainWindow::moveDown},
        {Command::SelectAll, &MainWindow::selectAll},
        {Command::SelectNone, &MainWindow::selectNone},
        {Command::Property, &MainWindow::showProperties},
        {Command::CopyToc, &MainWindow::copyTocToClipboard},
        {Command::BurnNow, &MainWindow::burnNow},
        {Command::ImportAudioCd, &MainWindow::importAudioCd},
        {Command::Play, &MainWindow::play},
        {Command::EraseCdRw, &MainWindow::eraseCdRw},
        {Command::EjectCd, &MainWindow::ejectCd},
        {Command::CloseTray, &MainWindow::closeTray},
        {Command::HelpContent, &MainWindow::showHelp},
        {Command::Options, &MainWindow::showOptions},
        {Command::CdTextInfo, &MainWindow::showCdTextInfo},
        {Command::PrintCover, &MainWindow::printCover},
        {Command::VolumeControl, &MainWindow::openVolumeControl},
        {Command::About, &MainWindow::showAbout},
        {Command::CheckNewVersion, &MainWindow::checkNewVersion},
    };
    for (const auto& [command, handler] : handlers)
        connect(action(command), &QAction::triggered, this, handler);
    connect(action(Command::Exit), &QAction::triggered, this, &QWidget::close);
    buildLanguageMenu();
    buildPopupMenu();
}

void MainWindow::buildLanguageMenu()
{
    // The Preference menu lists every language found, by its own name.
    QMenu* preference = menus_.at(3);
    languages_ = app::discoverLanguages(paths_);
    // The separator sets the languages apart from the menu's own entries, and appears only when at
    // least one language was found.
    if (!languages_.empty())
        preference->addSeparator();
    // The action group makes the check marks exclusive, so only one language is checked at a time.
    auto* group = new QActionGroup(this);
    for (std::size_t i = 0; i < languages_.size(); ++i) {
        QAction* entry = preference->addAction(qs(languages_[i].name));
        // Each language's command is kLanguageCommandBase plus its index; chooseLanguage turns it
        // back into a language through languageForCommand.
        const int command = app::kLanguageCommandBase + static_cast<int>(i);
        entry->setData(command);
        entry->setCheckable(true);
        group->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, command] { chooseLanguage(command); });
        languageActions_.push_back(entry);
    }
    checkCurrentLanguage();
}

void MainWindow::checkCurrentLanguage()
{
    // Paths are compared after lexical normalization, so "lang/./x" matches "lang/x". No entry is
    // checked when none matches.
    const std::filesystem::path current = app::currentLanguageFile(settings_, paths_).lexically_normal();
    for (std::size_t i = 0; i < languageActions_.size(); ++i)
        languageActions_[i]->setChecked(languages_[i].file.lexically_normal() == current);
}

void MainWindow::chooseLanguage(int command)
{
    app::switchLanguage(app::languageForCommand(languages_, command, paths_), settings_, texts_);
    // The check marks then follow whatever language the settings now name.
    checkCurrentLanguage();
}

void MainWindow::showHelp()
{
    const std::filesystem::path page = app::helpStartPage(settings_, paths_);
    // An empty page means no help start page was found, and the message names the help folder. A
    // page the desktop fails to open gets its own message.
    if (page.empty()) {
        prompter_.ask(texts_.format(kTextHelpMissing, paths_.helpDir().c_str()), {}, base::Buttons::Ok,
                      base::Icon::Information);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string()))))
        prompter_.ask(texts_.format(kTextHelpNotOpened, page.c_str()), {}, base::Buttons::Ok,
                      base::Icon::Information);
}

void MainWindow::buildPopupMenu()
{
    popup_ = new QMenu(this);
    for (const PopupEntry& entry : popupMenuEntries()) {
        if (entry.separatorBefore)
            popup_->addSeparator();
        QAction* item = popup_->addAction(QString());
        QAction* command = action(entry.command);
        // A popup item only triggers the matching main-menu action, so both run the same handler.
        connect(item, &QAction::triggered, command, &QAction::trigger);
    }
    // Before the popup shows, each non-separator item copies the enabled state of its main-menu
    // action. i walks popupMenuEntries in step, which holds because the items were added in that
    // order and separators are skipped.
    connect(popup_, &QMenu::aboutToShow, this, [this] {
        const QList<QAction*> items = popup_->actions();
        std::size_t i = 0;
        for (QAction* item : items)
            if (!item->isSeparator())
                item->setEnabled(action(popupMenuEntries()[i++].command)->isEnabled());
    });
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click on a row selects it first, so the commands act on that row. A click on empty
    // space leaves the selection as it was.
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = view_->indexAt(at);
        if (index.isValid())
            tracks_.select(static_cast<std::size_t>(index.row()));
        popup_->popup(view_->viewport()->mapToGlobal(at));
    });
}

bool MainWindow::isAvailable(Command command) const
{
    // A command that is not in the table counts as unavailable.
    for (const MenuEntry& entry : mainMenuEntries())
        if (entry.command == command)
            return entry.available;
    return false;
}

QAction* MainWindow::action(Command command) const
{
    auto it = actions_.find(command);
    // Returns null for a command that has no main-menu action.
    return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::applySettings()
{
    applyListLook(view_, tableModel_, settings_);

    // A stored width or height of zero or less means no geometry was saved, so a first size is
    // computed instead.
    if (settings_.windowWidth > 0 && settings_.windowHeight > 0)
        setGeometry(settings_.windowX, settings_.windowY, settings_.windowWidth, settings_.windowHeight);
    else
        resize(firstWindowSize());
    // Maximizing comes after setGeometry, so the stored rectangle becomes the size the window
    // returns to when restored.
    if (settings_.windowMaximized != 0)
        setWindowState(windowState() | Qt::WindowMaximized);
}

QSize MainWindow::firstWindowSize() const
{
    // Wide enough for the search pane and every column of the track list,
    // within the screen (a 1366×768 screen shows them all).
    constexpr int kFrameRoom = 64;
    constexpr int kFirstHeight = 660;
    const int left = settings_.searchPanel != 0 ? std::max(settings_.splitX, 0) : 0;
    const int columns = kNumberColumnWidth + settings_.titleWidth + settings_.artistWidth + settings_.albumWidth
        + settings_.lengthWidth + settings_.locationWidth;
    // For example, with the search pane folded and columns 56+200+150+150+60+300 = 916, the size
    // is 980 by 660, then bounded by the screen's free area less 16 by 48.
    QSize size(left + columns + kFrameRoom, kFirstHeight);
    if (const QScreen* shown = screen())
        size = size.boundedTo(shown->availableGeometry().size() - QSize(16, 48));
    return size;
}

void MainWindow::storeWindowSettings()
{
    // A maximized window stores its normal geometry, so the restored size survives to the next
    // start.
    const QRect frame = isMaximized() ? normalGeometry() : geometry();
    settings_.windowMaximized = isMaximized() ? 1 : 0;
    settings_.windowX = frame.x();
    settings_.windowY = frame.y();
    settings_.windowWidth = frame.width();
    settings_.windowHeight = frame.height();
    const QHeaderView* header = view_->header();
    settings_.titleWidth = header->sectionSize(static_cast<int>(layout::Column::Title));
    settings_.artistWidth = header->sectionSize(static_cast<int>(layout::Column::Artist));
    settings_.albumWidth = header->sectionSize(static_cast<int>(layout::Column::Album));
    settings_.lengthWidth = header->sectionSize(static_cast<int>(layout::Column::Length));
    settings_.locationWidth = header->sectionSize(static_cast<int>(layout::Column::Location));
    const QList<int> sizes = splitter_->sizes();
    // The pane counts as shown when the left splitter size is above zero. When it is folded,
    // splitX keeps its earlier value.
    settings_.searchPanel = !sizes.isEmpty() && sizes.first() > 0 ? 1 : 0;
    if (settings_.searchPanel != 0)
        settings_.splitX = sizes.first();
    settings_.searchFolder = searchPane_->currentFolder().toStdString();
}

void MainWindow::retranslate()
{
    for (const MenuText& item : mainMenuTexts()) {
        // An empty lookup keeps the built-in English text.
        const std::string translated = texts_.lookup("MAIN_MENU", item.key);
        const QString text = translated.empty() ? QString(item.builtIn) : qs(translated);
        // A title row has no entry and names menu item.menu; an entry row names the action for its
        // command.
        if (item.entry)
            action(item.entry->command)->setText(text);
        else
            menus_[static_cast<std::size_t>(item.menu)]->setTitle(text);
    }
    // Popup keys count only non-separator items, from item_01, and popupEntry walks
    // popupMenuEntries in step with them.
    int popupPosition = 0;
    const QList<QAction*> popupItems = popup_->actions();
    std::size_t popupEntry = 0;
    for (QAction* item : popupItems) {
        if (item->isSeparator())
            continue;
        char key[24];
        std::snprintf(key, sizeof key, "item_%02d", ++popupPosition);
        const std::string translated = texts_.lookup("POPUP_MENU", key);
        item->setText(translated.empty() ? QString(popupMenuEntries()[popupEntry].text) : qs(translated));
        ++popupEntry;
    }
    // The device line is the recorder's status, or the no-writer text when that status is empty,
    // followed by the image folder when an image recorder was found.
    if (recorder_) {
        const std::string& status = recorder_->statusText();
        QString device = qs(status.empty() ? texts_.text(device::kTextNoCdWriterStatus) : status);
        if (imageRecorder_)
            device += "  " + qs(texts_.format(kTextWritesImages, imageRecorder_->imageFolder.c_str()));
        setDeviceText(device);
    }
    tableModel_->retranslate();
    view_->setEmptyHint(qs(texts_.text(kTextEmptyListHint)));
    refreshSummary();
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The wait for the tray (at most two seconds) shows the busy cursor.
    const auto waiting = [](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    // A refused confirmation ignores the event, so the window stays open and nothing is stored or
    // saved.
    if (!app::confirmClose(recorder_.get(), *layoutFiles_, prompter_, waiting)) {
        event->ignore();
        return;
    }
    // The player stops first. The geometry, column widths and pane state are then copied into the
    // settings and saved; a save failure is shown but does not stop the close.
    player_->close();
    storeWindowSettings();
    if (const std::string error = app::saveSettingsReportingFailure(settings_, paths_, texts_); !error.empty())
        prompter_.ask(error, {}, base::Buttons::Ok, base::Icon::Error);
    log_->close();
    event->accept();
}

QString MainWindow::statusText() const
{
    return totalsLabel_->text();
}

QString MainWindow::checkedStatusText() const
{
    return checkedLabel_->text();
}

QString MainWindow::deviceText() const
{
    return deviceLabel_->text();
}

void MainWindow::setDeviceText(const QString& text)
{
    deviceLabel_->setText(text);
}

void MainWindow::addFiles(const QStringList& paths)
{
    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths)
        files.push_back(path.toStdString());
    addFlow_->add(files, layout::AddOrigin::Files);
}

void MainWindow::dropFiles(const QStringList& dropped)
{
    // A dropped folder stands for the audio files in it and its subfolders.
    std::vector<std::string> names;
    for (const QString& path : dropped)
        names.push_back(path.toStdString());
    QStringList paths;
    for (const std::string& path : layout::expandDroppedFolders(names))
        paths << qs(path);
    QString playlist;
    QStringList others;
    // Only the first playlist or cue file found is opened; later ones are neither opened nor
    // added. For example, dropping a.m3u, b.cue and x.flac opens a.m3u, skips b.cue and adds
    // x.flac.
    for (const QString& path : paths) {
        if (!layout::isPlaylist(path.toStdString()) && !layout::isCueFileName(path.toStdString()))
            others << path;
        else if (playlist.isEmpty())
            playlist = path;
    }
    if (!playlist.isEmpty()) {
        // If the open does not go through, the whole drop ends and the other files are not added
        // either.
        if (!layoutFiles_->openDropped(playlist.toStdString()))
            return;
        takeCueAlbumTexts();
    }
    if (!others.isEmpty())
        addFiles(others);
}

void MainWindow::newLayout()
{
    layoutFiles_->newLayout();
}

void MainWindow::openLayout()
{
    if (layoutFiles_->open())
        takeCueAlbumTexts();
}

// A cue album's disc title and performer become the album fields (CD-TEXT
// and cover), as File > CD Text Info... would set them.
void MainWindow::takeCueAlbumTexts()
{
    // Only the first track with cue data counts, and its empty fields leave the settings as they
    // were.
    for (std::size_t row = 0; row < tracks_.rowCount(); ++row) {
        const layout::TrackItem& item = tracks_.item(row);
        if (!item.cue)
            continue;
        if (!item.cue->albumTitle.empty())
            settings_.albumTitle = item.cue->albumTitle;
        if (!item.cue->albumPerformer.empty())
            settings_.albumArtist = item.cue->albumPerformer;
        return;
    }
}

void MainWindow::saveLayout()
{
    layoutFiles_->save();
}

void MainWindow::saveLayoutAs()
{
    layoutFiles_->saveAs();
}

void MainWindow::clearSearchResult()
{
    searchPane_->controller().clearResults();
}

void MainWindow::busyChanged(bool busy)
{
    // Set and restore come in pairs: each true pushes one busy cursor onto the override stack and
    // each false pops one.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void MainWindow::chooseAndAddFiles()
{
    // The dialog starts in the last source folder. After a choice, sourcePath becomes the folder
    // sourceFolderAfter derives from the files; a cancel leaves it unchanged.
    const QStringList files = QFileDialog::getOpenFileNames(this, {}, qs(settings_.sourcePath),
                                                            qs(layout::addFilesFilter(texts_)));
    if (files.isEmpty())
        return;
    std::vector<std::string> chosen;
    for (const QString& file : files)
        chosen.push_back(file.toStdString());
    settings_.sourcePath = layout::sourceFolderAfter(chosen);
    addFlow_->add(chosen, layout::AddOrigin::Files);
}

void MainWindow::deleteSelected()
{
    tracks_.deleteSelected();
}

void MainWindow::deleteAll()
{
    tracks_.deleteAll();
}

void MainWindow::moveUp()
{
    tracks_.moveUp();
    refreshCommands();
}

void MainWindow::moveDown()
{
    tracks_.moveDown();
    refreshCommands();
}

void MainWindow::selectAll()
{
    // selectAll returns how many failures it met, and one error box is shown for each.
    const std::size_t failures = tracks_.selectAll();
    for (std::size_t i = 0; i < failures; ++i)
        showFileError();
}

void MainWindow::selectNone()
{
    tracks_.selectNone();
}

void MainWindow::showProperties()
{
    const layout::PropertiesSheetResult result = layout::openPropertiesSheet(tracks_, texts_);
    // No sheet with an empty error means there is nothing to show and no message.
    if (!result.sheet) {
        if (!result.error.empty())
            prompter_.ask(result.error, {}, base::Buttons::Ok, base::Icon::Error);
        return;
    }
    const layout::PropertiesSheet& sheet = *result.sheet;
    PropertiesDialog dialog(sheet.general, texts_, this);
    if (sheet.tag)
        dialog.addId3Page(sheet.path, *sheet.tag, prompter_);
    // The tag goes back into the layout only when the dialog was accepted and its ID3 page saved a
    // tag.
    if (dialog.exec() == QDialog::Accepted && dialog.savedTag())
        layout::applySavedTag(tracks_, sheet.path, *dialog.savedTag());
}

void MainWindow::copyTocToClipboard()
{
    QGuiApplication::clipboard()->setText(qs(tracks_.copyTocText()));
    prompter_.ask(texts_.text(kTextCopiedToc), {}, base::Buttons::Ok, base::Icon::Information);
}

void MainWindow::showLog()
{
    log_->show();
    log_->raise();
}

bool MainWindow::recorderFree()
{
    // Without a driver nothing can be busy, so the command goes ahead. Otherwise the session
    // decides, and it is given the prompter to ask with.
    return !recorder_->driver() || recorder_->recorderFree(prompter_);
}

void MainWindow::burnNow()
{
    if (!recorderFree())
        return;
    // The album title and artist come from the CD-TEXT settings. The last callback closes the
    // player.
    burn::BurnNowContext context{tracks_,
                                 recorder_->driver(),
                                 recorder_->transport(),
                                 settings_.albumTitle,
                                 settings_.albumArtist,
                                 {},
                                 texts_,
                                 prompter_,
                                 [this] { player_->close(); }};
    const bool written = runBurnNow(context, settings_, notifier_.get(), recorder_->ejector(), this,
                                    [this] { showLog(); }, [this] { return writtenImageNote(); });
    // After a run reported as written with an image recorder present, the image note is also put
    // into the log.
    if (written && imageRecorder_)
        log_->appendLine(writtenImageNote(), base::LogKind::Information);
    // The totals are refreshed after the burn whatever its outcome.
    refreshSummary();
}

void MainWindow::importAudioCd()
{
    // musicBrainzSpacing_ is a member, so its value lasts from one import to the next.
    runImportCommand({settings_, paths_, texts_, musicBrainzSpacing_, notifier_.get(), notifier_.get()}, this);
}

void MainWindow::play()
{
    player_->play(player::ListKind::TrackList);
}

void MainWindow::eraseCdRw()
{
    // Only erase checks for a driver itself. Eject and close pass whatever driver the session has,
    // possibly null, on to the driver functions.
    if (!recorder_->driver()) {
        driver::showNoDriver(texts_, prompter_);
        return;
    }
    if (!recorderFree())
        return;
    runEraseCommand(recorder_->driver(), texts_, notifier_.get(), this);
}

void MainWindow::ejectCd()
{
    if (!recorderFree())
        return;
    driver::ejectCd(recorder_->driver(), texts_, prompter_);
}

void MainWindow::closeTray()
{
    if (!recorderFree())
        return;
    driver::closeCd(recorder_->driver(), texts_, prompter_);
}

void MainWindow::showOptions()
{
    if (!options_->startProbe())
        return; // the sheet is already on its way
    {
        // Listing the readers opens every CD device: a worker does it while
        // the window keeps handling events under the busy cursor.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        // A nested event loop waits for handleMessage to see the probe end and quit it through
        // optionsProbeWait_. If probing has already ended, exec is skipped, since no quit would
        // come.
        QEventLoop probing;
        optionsProbeWait_ = &probing;
        if (options_->probing())
            probing.exec();
        // The pointer is cleared before the loop object goes out of scope, so a late message never
        // quits a loop that no longer exists.
        optionsProbeWait_ = nullptr;
        QGuiApplication::restoreOverrideCursor();
    }
    const app::OptionsLists& lists = options_->lists();
    // opened keeps the settings as they were before the sheet, and apply gets both them and the
    // chosen settings. The image recorder is looked for again afterwards, since the writer may
    // have changed. closeSheet decides whether the sheet closes.
    const app::Settings opened = settings_;
    OptionsDialog dialog(settings_, OptionsChoices{lists.recorders, lists.readers, lists.speeds}, texts_,
                         [this, &opened](app::Settings& chosen) {
                             const app::OptionsFlow::Outcome outcome = options_->apply(chosen, opened);
                             findImageRecorder();
                             if (!outcome.saveError.empty())
                                 prompter_.ask(outcome.saveError, {}, base::Buttons::Ok, base::Icon::Error);
                             return outcome.closeSheet;
                         },
                         this);
    // The read offset found is offered for the sheet's field; OK stores it.
    const auto showSearch = [this, &dialog] {
        const app::OffsetSearchView& search = options_->offsetSearch();
        dialog.showOffsetSearch(search);
        // The question comes only once the search has stopped with an offset found; Yes puts that
        // offset into the sheet's field.
        if (!search.running && search.offset
            && prompter_.ask(texts_.format(cdimport::kTextStoreOffset, *search.offset), {}, base::Buttons::YesNo,
                             base::Icon::Question)
                   == base::Answer::Yes)
            dialog.takeReadOffset(*search.offset);
    };
    dialog.setOffsetSearch({[this, showSearch](const app::Settings& chosen) {
                                // The start call's result is dropped; showSearch is what updates
                                // the dialog.
                                static_cast<void>(options_->startOffsetSearch(chosen, showSearch));
                            },
                            [this] { options_->stopOffsetSearch(); }});
    const int result = dialog.exec();
    options_->closeOffsetSearch(); // a search still reading ends with the sheet
    if (result != QDialog::Accepted)
        return;
    // On OK, the new colours and widths go to both lists, the search learns whether to list files,
    // and the texts and commands are refreshed.
    applyListLook(view_, tableModel_, settings_);
    applyListLook(searchPane_->searchList(), searchPane_->tableModel(), settings_);
    searchPane_->controller().setListFiles(settings_.listFile != 0);
    retranslate();
    refreshCommands();
}

void MainWindow::showCdTextInfo()
{
    CdTextInfoDialog dialog(settings_.albumTitle, settings_.albumArtist, texts_, this);
    // A cancel leaves the album title and artist unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return;
    settings_.albumTitle = dialog.title();
    settings_.albumArtist = dialog.artist();
}

void MainWindow::printCover()
{
    runPrintCover(layout::coverContent(tracks_, settings_.albumTitle, settings_.albumArtist), texts_, this);
}

void MainWindow::openVolumeControl()
{
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    // The desktop name picks the mixer candidates, and the first one that starts ends the search.
    // The message shows only when none of them starts.
    for (const app::MixerProgram& mixer : app::mixerCandidates(desktop.toStdString())) {
        QStringList arguments;
        for (const std::string& argument : mixer.arguments)
            arguments << qs(argument);
        if (startProgram_(qs(mixer.program), arguments))
            return;
    }
    prompter_.ask(texts_.text(kTextNoVolumeControl), "Sonatrix", base::Buttons::Ok, base::Icon::Information);
}

void MainWindow::showAbout()
{
    prompter_.ask(app::aboutText(texts_, "Qt " + std::string(qVersion())),
                  dialogText(texts_, "ABOUT_DIALOG", "Title").toStdString(), base::Buttons::Ok,
                  base::Icon::Information);
}

void MainWindow::checkNewVersion()
{
    prompter_.ask(app::newVersionText(texts_),
                  dialogText(texts_, "NEW_VERSION_DIALOG", "Title").toStdString(),
                  base::Buttons::Ok, base::Icon::Information);
}

void MainWindow::showFileError()
{
    prompter_.ask(texts_.text(layout::kTextFileError), {}, base::Buttons::Ok, base::Icon::Error);
}

void MainWindow::handleMessage(base::Message message)
{
    // Handlers are tried in order, and the first that takes the message ends the search: the add
    // flow, then the options flow, then log lines, whose wParam carries the LogKind. Other
    // messages are dropped.
    if (addFlow_->handle(message))
        return;
    if (options_ && options_->handle(message)) {
        // Once the options flow has stopped probing, the loop that showOptions waits in is quit.
        if (!options_->probing() && optionsProbeWait_)
            optionsProbeWait_->quit();
        return;
    }
    if (message.id == base::kMsgLogLine)
        log_->appendLine(message.text, static_cast<base::LogKind>(message.wParam));
}

void MainWindow::refreshSummary()
{
    totalsLabel_->setText(qs(tracks_.statusText()));
    checkedLabel_->setText(qs(tracks_.checkedText()));
    gauge_->setSeconds(tracks_.totals().seconds);
    gauge_->setCheckedSeconds(tracks_.totals().checkedSeconds);
    // "[*]": the desktop's mark of unsaved changes, shown while the layout is modified.
    setWindowTitle(qs(tracks_.windowTitle()) + "[*]");
    refreshCommands();
}

void MainWindow::refreshCommands()
{
    // Layout states are combined with the table's availability, so an unavailable command stays
    // disabled whatever the layout says.
    const layout::CommandStates s = tracks_.commandStates();
    const std::pair<Command, bool> states[] = {
        {Command::Delete, s.remove}, {Command::MoveUp, s.moveUp},     {Command::MoveDown, s.moveDown},
        {Command::Play, s.play},     {Command::Property, s.property}, {Command::BurnNow, s.burn},
        {Command::Save, s.save},
    };
    for (const auto& [command, enabled] : states)
        action(command)->setEnabled(enabled && isAvailable(command));
    // This drives the "[*]" mark that refreshSummary puts in the title.
    setWindowModified(tracks_.isModified());
    // Eject and close depend on the recorder session alone; without a session both are disabled.
    const bool tray = recorder_ && recorder_->trayCommandsEnabled();
    action(Command::EjectCd)->setEnabled(tray);
    action(Command::CloseTray)->setEnabled(tray);
}

void MainWindow::syncSelectionToView()
{
    // The flag makes syncSelectionFromView ignore the selection changes made here, which would
    // otherwise be selected back into tracks_.
    syncingSelection_ = true;
    const std::optional<std::size_t> row = tracks_.selectedRow();
    if (row) {
        const QModelIndex index = tableModel_->index(static_cast<int>(*row), 0);
        // ClearAndSelect with Rows selects the whole row and drops any other selection.
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view_->scrollTo(index);
    } else {
        view_->selectionModel()->clearSelection();
    }
    syncingSelection_ = false;
    refreshCommands();
}

void MainWindow::syncSelectionFromView()
{
    // Changes made while the model is changing rows are ignored as well, so passing selections do
    // not reach tracks_.
    if (syncingSelection_ || tableModel_->isChangingRows())
        return;
    // tracks_ takes one row, the first one selected; when none is selected, the layout's selection
    // is cleared.
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    if (rows.isEmpty())
        tracks_.select(std::nullopt);
    else
        tracks_.select(static_cast<std::size_t>(rows.first().row()));
    refreshCommands();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Rows of the search list join the layout only on the track list.
    if (!droppedFiles(event->mimeData()).isEmpty() && !event->mimeData()->hasFormat(kSearchRowsFormat))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // Only drops that name files are accepted, and they are handed to dropFiles as a track-list
    // drop would be.
    const QStringList paths = droppedFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    dropFiles(paths);
}

} // namespace ui
