#include "ui/track_list_view.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "ui/track_table_model.h"

namespace ui {

QStringList droppedFiles(const QMimeData* mime)
{
    QStringList paths;
    if (mime == nullptr || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

TrackListView::TrackListView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
}

void TrackListView::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    pressPosition_ = event->position().toPoint();
    const QModelIndex index = indexAt(pressPosition_);
    pressRow_ = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
}

void TrackListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (!dragging_) {
        if (pressRow_ < 0 || (pos - pressPosition_).manhattanLength() < QApplication::startDragDistance())
            return;
        dragging_ = true;
        emit rowDragStarted(pressRow_);
    }
    QModelIndex over = indexAt(pos);
    // Above or below the visible rows: the next hidden row comes into view.
    if (!over.isValid() && pos.y() < 0)
        over = indexAbove(indexAt(QPoint(1, 0)));
    else if (!over.isValid() && pos.y() >= viewport()->height())
        over = indexBelow(indexAt(QPoint(1, viewport()->height() - 1)));
    if (!over.isValid())
        return;
    emit rowDraggedOver(over.row());
    scrollTo(over);
}

void TrackListView::mouseReleaseEvent(QMouseEvent* event)
{
    pressRow_ = -1;
    if (dragging_) {
        endRowDrag();
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void TrackListView::keyPressEvent(QKeyEvent* event)
{
    if (dragging_ && event->key() == Qt::Key_Escape) {
        pressRow_ = -1;
        endRowDrag();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TrackListView::endRowDrag()
{
    dragging_ = false;
    emit rowDragEnded();
}

void TrackListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TrackListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TrackListView::dropEvent(QDropEvent* event)
{
    const QStringList paths = droppedFiles(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (event->mimeData()->hasFormat(kSearchRowsFormat))
        emit searchRowsDropped(paths);
    else
        emit filesDropped(paths);
}

void TrackListView::setEmptyHint(const QString& hint)
{
    emptyHint_ = hint;
    viewport()->update();
}

void TrackListView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!model() || model()->rowCount() > 0 || emptyHint_.isEmpty())
        return;
    QPainter painter(viewport());
    QColor colour = palette().color(QPalette::Text);
    colour.setAlpha(140);
    painter.setPen(colour);
    painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, emptyHint_);
}

} // namespace ui
