#include "ui/search_pane.h"

#include <QButtonGroup>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QEvent>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include "layout/add_flow.h"
#include "layout/layout_messages.h"
#include "layout/mp3_track.h"
#include "ui/track_table_model.h"
#include "ui/ui_messages.h"

namespace ui {

namespace {

// How long after a folder has loaded the tree scrolls to the chosen folder:
// the model sorts the new rows on a zero timer first.
constexpr int kScrollAfterLoadMs = 50;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Lets Enter reach the search pane's fields rather than the main menu's
// "Property" accelerator.
class EnterKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                static_cast<SearchPane*>(parent())->pressSearchButton();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

SearchPane::SearchPane(const base::TextLookup& texts, base::Prompter& prompter, layout::AddFlow& adds,
                       bool listFiles, long mp3Watchdog, const QString& startFolder, QWidget* parent)
    : QWidget(parent), texts_(texts), prompter_(prompter),
      notifier_([this](base::Message m) { controller_->handle(m); })
{
    controller_ = std::make_unique<layout::SearchController>(texts, notifier_, prompter, &adds);
    controller_->setListFiles(listFiles);
    controller_->setLengthMeasurer(layout::mp3LengthMeasurer(texts, mp3Watchdog));

    buildPlaces();
    buildFolderTree(startFolder);
    buildSearchBox();
    buildSearchList();
    retranslate();
    controller_->setObserver(this);
}

SearchPane::~SearchPane()
{
    setBusyCursor(false);
    controller_->setObserver(nullptr);
    // Release a worker waiting on a row, then the views of the results,
    // then the controller, which waits for its workers.
    notifier_.shutdown();
    delete list_;
    delete tableModel_;
    controller_.reset();
}

void SearchPane::buildPlaces()
{
    placesRow_ = new QWidget;
    auto* row = new QHBoxLayout(placesRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const QString& folder : {QDir::homePath(), QStringLiteral("/media"), QStringLiteral("/mnt"), QStringLiteral("/")}) {
        if (!QFileInfo(folder).isDir())
            continue;
        auto* button = new QToolButton;
        button->setAutoRaise(true);
        button->setProperty("folder", folder);
        button->setText(folder);
        connect(button, &QToolButton::clicked, this, [this, folder] { selectFolder(folder); });
        row->addWidget(button);
        places_.push_back(button);
    }
    row->addStretch();
}

void SearchPane::buildFolderTree(const QString& startFolder)
{
    folders_ = new QFileSystemModel(this);
    // Hidden folders are left out: no QDir::Hidden.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath(QStringLiteral("/"));
    tree_ = new QTreeView;
    tree_->setModel(folders_);
    tree_->setHeaderHidden(true);
    tree_->setSortingEnabled(true);
    tree_->sortByColumn(0, Qt::AscendingOrder);
    for (int column = 1; column < folders_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->viewport()->setAcceptDrops(true);
    tree_->viewport()->installEventFilter(this);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, &SearchPane::folderChosen);
    // The tree fills in and sorts its folders in the background: the chosen
    // one is kept in view (after the model's sort has run) until the user
    // takes over the tree.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this] {
        QTimer::singleShot(kScrollAfterLoadMs, this, [this] { scrollToCurrentFolder(); });
    });

    const QFileInfo start(startFolder);
    selectFolder(!startFolder.isEmpty() && start.isDir() ? start.absoluteFilePath() : QDir::homePath());
}

void SearchPane::scrollToCurrentFolder()
{
    if (scrollPending_.isEmpty())
        return;
    const QModelIndex index = folders_->index(scrollPending_);
    if (!index.isValid())
        return;
    tree_->expand(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtTop);
}

bool SearchPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != tree_->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel)
        scrollPending_.clear(); // the user moves around the tree now
    // A folder dropped on the tree is chosen; nothing is moved or copied.
    const auto droppedFolder = [](const QDropEvent* drop) {
        const QMimeData* mime = drop->mimeData();
        if (mime != nullptr && mime->hasUrls())
            for (const QUrl& url : mime->urls())
                if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
                    return url.toLocalFile();
        return QString();
    };
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedFolder(drag).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString folder = droppedFolder(drop);
        if (folder.isEmpty())
            return true;
        drop->acceptProposedAction();
        selectFolder(QFileInfo(folder).absoluteFilePath());
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void SearchPane::buildSearchBox()
{
    searchForLabel_ = new QLabel;
    text_ = new QLineEdit;
    scopes_ = new QButtonGroup(this);
    for (const layout::SearchScope scope :
         {layout::SearchScope::All, layout::SearchScope::Title, layout::SearchScope::Artist})
        scopes_->addButton(new QRadioButton, static_cast<int>(scope));
    scopeButton(layout::SearchScope::All)->setChecked(true);
    search_ = new QPushButton;
    folderLabel_ = new QLabel;
    folderLabel_->setWordWrap(true);
    connect(search_, &QPushButton::clicked, this, &SearchPane::pressSearchButton);

    auto* enter = new EnterKeyFilter(this);
    text_->installEventFilter(enter);
    for (QAbstractButton* button : scopes_->buttons())
        button->installEventFilter(enter);
}

void SearchPane::buildSearchList()
{
    tableModel_ = new TrackTableModel(controller_->results(), texts_, this);
    tableModel_->setRowsDraggable(true);
    list_ = new QTreeView;
    list_->setModel(tableModel_);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setDragEnabled(true);
    list_->setDragDropMode(QAbstractItemView::DragOnly);
    list_->setDefaultDropAction(Qt::CopyAction);
    list_->header()->setStretchLastSection(true);
    connect(tableModel_, &TrackTableModel::checkFileError, this, [this] {
        prompter_.ask(texts_.text(layout::kTextFileError), {}, base::Buttons::Ok, base::Icon::Error);
    });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SearchPane::syncSelectionFromList);

    addChecked_ = new QPushButton;
    addAll_ = new QPushButton;
    connect(addChecked_, &QPushButton::clicked, this, [this] { controller_->addChecked(); });
    connect(addAll_, &QPushButton::clicked, this, [this] { controller_->addAll(); });

    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(searchForLabel_, 0, 0);
    grid->addWidget(text_, 0, 1, 1, 3);
    for (int i = 0; i < 3; ++i)
        grid->addWidget(scopes_->button(i), 1, 1 + i);
    grid->addWidget(search_, 2, 1, 1, 3);
    grid->addWidget(folderLabel_, 3, 0, 1, 4);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(addChecked_);
    buttons->addWidget(addAll_);

    auto* lower = new QWidget;
    auto* lowerBox = new QVBoxLayout(lower);
    lowerBox->setContentsMargins(0, 0, 0, 0);
    lowerBox->addWidget(box);
    lowerBox->addWidget(list_, 1);
    lowerBox->addLayout(buttons);

    auto* upper = new QWidget;
    auto* upperBox = new QVBoxLayout(upper);
    upperBox->setContentsMargins(0, 0, 0, 0);
    upperBox->setSpacing(2);
    upperBox->addWidget(placesRow_);
    upperBox->addWidget(tree_, 1);

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(upper);
    split->addWidget(lower);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 0, 0);
    layout->addWidget(split);
}

QRadioButton* SearchPane::scopeButton(layout::SearchScope scope) const
{
    return static_cast<QRadioButton*>(scopes_->button(static_cast<int>(scope)));
}

layout::SearchScope SearchPane::scope() const
{
    return static_cast<layout::SearchScope>(scopes_->checkedId());
}

void SearchPane::retranslate()
{
    searchForLabel_->setText(qs(texts_.text(kTextSearchFor)));
    scopeButton(layout::SearchScope::All)->setText(qs(texts_.text(kTextSearchInAll)));
    scopeButton(layout::SearchScope::Title)->setText(qs(texts_.text(kTextSearchInTitle)));
    scopeButton(layout::SearchScope::Artist)->setText(qs(texts_.text(kTextSearchInArtist)));
    addChecked_->setText(qs(texts_.text(kTextAddChecked)));
    if (!places_.empty()) // the home folder comes first
        places_.front()->setText(qs(texts_.text(kTextHomePlace)));
    for (QToolButton* place : places_)
        place->setToolTip(place->property("folder").toString());
    addAll_->setText(qs(texts_.text(kTextAddAll)));
    tableModel_->retranslate();
    controller_->retranslate();
}

void SearchPane::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && controller_)
        retranslate();
    QWidget::changeEvent(event);
}

void SearchPane::viewChanged(const layout::SearchView& view)
{
    search_->setText(qs(view.searchButtonText));
    folderLabel_->setText(qs(texts_.format(kTextSearchFolder, view.folder.c_str())));
    setBusyCursor(view.searching);
}

void SearchPane::setBusyCursor(bool busy)
{
    if (busy == busyCursor_)
        return;
    busyCursor_ = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void SearchPane::selectFolder(const QString& path)
{
    const QModelIndex index = folders_->index(path);
    scrollPending_ = path;
    if (index == tree_->currentIndex())
        folderChosen();
    else
        tree_->setCurrentIndex(index);
    scrollToCurrentFolder();
}

QString SearchPane::currentFolder() const
{
    const QModelIndex index = tree_->currentIndex();
    return index.isValid() ? folders_->filePath(index) : QString();
}

void SearchPane::folderChosen()
{
    const QModelIndex index = tree_->currentIndex();
    if (index.isValid() && folders_->filePath(index) != scrollPending_)
        scrollPending_.clear(); // the user moved on: stop following the loads
    controller_->folderSelected(index.isValid() ? folders_->filePath(index).toStdString() : std::string());
}

void SearchPane::pressSearchButton()
{
    if (controller_->view().searching)
        controller_->stopSearch();
    else
        controller_->searchNow(text_->text().toStdString(), scope());
}

void SearchPane::syncSelectionFromList()
{
    if (tableModel_->isChangingRows())
        return;
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    controller_->results().select(rows.isEmpty() ? std::nullopt
                                                 : std::optional<std::size_t>(static_cast<std::size_t>(rows.first().row())));
}

} // namespace ui
