#pragma once
#include <QAbstractTableModel>
#include <QColor>

#include "base/text_lookup.h"
#include "layout/track_list_model.h"
#include "layout/track_list_observer.h"

namespace ui {

// Marks a drag that carries rows of the search list (besides their files).
inline constexpr const char* kSearchRowsFormat = "application/x-sonatrix-search-rows";

// Shows the layout's track list to a Qt view: six columns, the check box in
// column 0, the colours of the settings. Check-box clicks go to the layout
// model, which owns every rule; its changes come back through the observer.
class TrackTableModel final : public QAbstractTableModel, private layout::TrackListObserver {
    Q_OBJECT
public:
    TrackTableModel(layout::TrackListModel& tracks, const base::TextLookup& texts, QObject* parent = nullptr);
    ~TrackTableModel() override;

    void setColours(QColor background, QColor text);
    // Rows can be dragged out as the files they name (the search list).
    void setRowsDraggable(bool draggable) { rowsDraggable_ = draggable; }
    // True while the layout model is inserting, removing or clearing rows.
    bool isChangingRows() const { return changingRows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    // Re-reads the header texts (after a language change).
    void retranslate();

signals:
    void layoutSelectionChanged();
    void layoutSummaryChanged();
    // A checked row's length could not be measured.
    void checkFileError();

private:
    void rowAboutToBeInserted(std::size_t row) override;
    void rowInserted(std::size_t row) override;
    void rowAboutToBeRemoved(std::size_t row) override;
    void rowRemoved(std::size_t row) override;
    void rowsAboutToBeReset() override;
    void rowsReset() override;
    void rowChanged(std::size_t row) override;
    void selectionChanged() override;
    void summaryChanged() override;

    layout::TrackListModel& tracks_;
    const base::TextLookup& texts_;
    QColor background_;
    QColor text_;
    bool changingRows_ = false;
    bool rowsDraggable_ = false;
};

} // namespace ui
