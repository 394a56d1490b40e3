/*
 * Presents the layout model's track list to Qt views as a flat table whose size comes from the
 * layout model and whose width is fixed at layout::kColumnCount. The constructor registers the
 * model as the layout model's observer; the observer callbacks at the end bracket Qt's begin/end
 * row notifications and relay selection and summary changes as signals. Check-box edits go through
 * setData to the layout model. The model emits no dataChanged for those edits itself. mimeData
 * turns dragged rows into file URLs plus a row count under kSearchRowsFormat.
 */
#include "ui/track_table_model.h"

#include <QMimeData>
#include <QUrl>

#include <set>

namespace ui {

namespace {
// Header messages of columns 1 to 5; column 0 holds the check box and number.
constexpr int kHeaderMessages[layout::kColumnCount] = {0, 189, 190, 191, 192, 210};
} // namespace

TrackTableModel::TrackTableModel(layout::TrackListModel& tracks, const base::TextLookup& texts, QObject* parent)
    : QAbstractTableModel(parent), tracks_(tracks), texts_(texts)
{
    // The layout model now calls this object back. The destructor clears it again so no call
    // reaches a destroyed model.
    tracks_.setObserver(this);
}

TrackTableModel::~TrackTableModel()
{
    tracks_.setObserver(nullptr);
}

void TrackTableModel::setColours(QColor background, QColor text)
{
    background_ = background;
    text_ = text;
    // This repaints every cell so views ask again for BackgroundRole and ForegroundRole. It is
    // skipped when the list is empty, because index(-1, ...) would be invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, layout::kColumnCount - 1));
}

int TrackTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no children, which keeps the table flat.
    return parent.isValid() ? 0 : static_cast<int>(tracks_.rowCount());
}

int TrackTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : layout::kColumnCount;
}

QVariant TrackTableModel::data(const QModelIndex& index, int role) const
{
    // This guards against a view asking about a row the layout model has already dropped.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Titles, artists, albums and paths may be longer than their column.
        if (role == Qt::ToolTipRole && (index.column() == static_cast<int>(layout::Column::Number)
                                        || index.column() == static_cast<int>(layout::Column::Length)))
            return {};
        // Tooltips reuse the display text, except in the number and length columns, which return
        // nothing above.
        return QString::fromStdString(tracks_.columnText(row, static_cast<layout::Column>(index.column())));
    case Qt::CheckStateRole:
        if (index.column() != static_cast<int>(layout::Column::Number))
            return {};
        // Only column 0 carries a check state; every other column returns an empty variant.
        return tracks_.isChecked(row) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        // An invalid colour, as set by default, yields no value, so the view falls back on its
        // palette.
        return background_.isValid() ? QVariant(background_) : QVariant();
    case Qt::ForegroundRole:
        return text_.isValid() ? QVariant(text_) : QVariant();
    default:
        return {};
    }
}

QVariant TrackTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= layout::kColumnCount)
        return {};
    const int id = kHeaderMessages[section];
    // Message id 0 marks column 0, which gets an empty header.
    return id == 0 ? QString() : QString::fromStdString(texts_.text(id));
}

Qt::ItemFlags TrackTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == static_cast<int>(layout::Column::Number))
        f |= Qt::ItemIsUserCheckable;
    // Dragging rows out is off until setRowsDraggable(true).
    if (rowsDraggable_)
        f |= Qt::ItemIsDragEnabled;
    return f;
}

bool TrackTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rowCount())
        return false;
    // Any state other than Checked, including partially checked, counts as unchecked.
    const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
    if (tracks_.setChecked(static_cast<std::size_t>(index.row()), checked) == layout::CheckOutcome::FileError)
        emit checkFileError();
    // The edit is reported as taken even when measuring the file failed; that failure surfaces
    // only through checkFileError.
    return true;
}

QStringList TrackTableModel::mimeTypes() const
{
    return {"text/uri-list", kSearchRowsFormat};
}

QMimeData* TrackTableModel::mimeData(const QModelIndexList& indexes) const
{
    // A selection supplies one index per column, so a std::set removes duplicates and sorts them.
    // For example, rows 4 and 2 selected across six columns give 12 indexes, which become rows {2,
    // 4}, two URLs in ascending row order.
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.row() < rowCount())
            rows.insert(index.row());
    QList<QUrl> urls;
    for (const int row : rows)
        urls << QUrl::fromLocalFile(QString::fromStdString(tracks_.item(static_cast<std::size_t>(row)).path));
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    // The custom format holds only the number of rows as decimal text, for example "2".
    mime->setData(kSearchRowsFormat, QByteArray::number(static_cast<qsizetype>(urls.size())));
    return mime;
}

void TrackTableModel::retranslate()
{
    // This makes views call headerData again, which looks each text up anew.
    emit headerDataChanged(Qt::Horizontal, 0, layout::kColumnCount - 1);
}

void TrackTableModel::rowAboutToBeInserted(std::size_t row)
{
    changingRows_ = true;
    // Each insertion is a single row, so the first and last rows are the same.
    beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
}

void TrackTableModel::rowInserted(std::size_t)
{
    // This closes the begin call made in rowAboutToBeInserted; the row argument is not needed.
    endInsertRows();
    changingRows_ = false;
}

void TrackTableModel::rowAboutToBeRemoved(std::size_t row)
{
    changingRows_ = true;
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
}

void TrackTableModel::rowRemoved(std::size_t)
{
    endRemoveRows();
    changingRows_ = false;
}

void TrackTableModel::rowsAboutToBeReset()
{
    changingRows_ = true;
    // changingRows_ stays true until rowsReset, so isChangingRows can tell a reset in progress.
    beginResetModel();
}

void TrackTableModel::rowsReset()
{
    endResetModel();
    changingRows_ = false;
}

void TrackTableModel::rowChanged(std::size_t row)
{
    const int r = static_cast<int>(row);
    // A changed row repaints all of its columns.
    emit dataChanged(index(r, 0), index(r, layout::kColumnCount - 1));
}

void TrackTableModel::selectionChanged()
{
    emit layoutSelectionChanged();
}

void TrackTableModel::summaryChanged()
{
    emit layoutSummaryChanged();
}

} // namespace ui
