#pragma once
#include <QPoint>
#include <QStringList>
#include <QTreeView>

namespace ui {

// The track list's view: one selected row at a time, rows reordered by
// dragging (the dragged row trades places with each row the cursor enters),
// and files dropped from the file manager handed on as paths.
class TrackListView final : public QTreeView {
    Q_OBJECT
public:
    explicit TrackListView(QWidget* parent = nullptr);

    bool isDraggingRow() const { return dragging_; }
    // The hint an empty list shows in its middle.
    void setEmptyHint(const QString& hint);
    const QString& emptyHint() const { return emptyHint_; }

signals:
    void rowDragStarted(int row);
    void rowDraggedOver(int row);
    void rowDragEnded();
    void filesDropped(const QStringList& paths);
    // Rows dragged over from the search list, as their files.
    void searchRowsDropped(const QStringList& paths);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void endRowDrag();

    QPoint pressPosition_;
    int pressRow_ = -1;
    bool dragging_ = false;
    QString emptyHint_;
};

// The local files among dropped URLs, in drop order.
QStringList droppedFiles(const class QMimeData* mime);

} // namespace ui
