#pragma once
#include <QWidget>

#include <memory>
#include <vector>

#include "base/prompter.h"
#include "base/text_lookup.h"
#include "layout/search_controller.h"
#include "ui/qt_notifier.h"

class QButtonGroup;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeView;

namespace layout {
class AddFlow;
}

namespace ui {

class TrackTableModel;

// The main window's left side: the places (the home folder, /media, /mnt
// and /, those that exist), the folder tree of the whole file system without
// hidden folders (a folder dropped on it is chosen), the search pane ("Search for:", All / Title / Artist, "Search
// Now!" or "Stop Search", the folder searched) and the search list with its
// two add buttons, over the core's search controller. Rows of the search
// list can be checked and dragged into the track list.
class SearchPane final : public QWidget, public base::ViewObserver<layout::SearchView> {
    Q_OBJECT
public:
    // listFiles: the setting "ListFile"; mp3Watchdog: "MP3DecoderWatchDog",
    // for measuring a checked candidate; startFolder: the folder chosen last
    // ("SearchFolder"), where the tree opens; empty or gone: the home folder.
    SearchPane(const base::TextLookup& texts, base::Prompter& prompter, layout::AddFlow& adds, bool listFiles,
               long mp3Watchdog, const QString& startFolder = {}, QWidget* parent = nullptr);
    ~SearchPane() override;

    layout::SearchController& controller() { return *controller_; }
    // Chooses a folder in the tree as a click would, shows its subfolders
    // and scrolls it into view.
    void selectFolder(const QString& path);
    // The folder chosen in the tree; empty when none is.
    QString currentFolder() const;
    // "Search Now!" or "Stop Search", whichever the button shows (also Enter).
    void pressSearchButton();

    // For tests and the main window.
    QTreeView* searchList() const { return list_; }
    TrackTableModel* tableModel() const { return tableModel_; }
    QLineEdit* searchField() const { return text_; }
    QRadioButton* scopeButton(layout::SearchScope scope) const;
    QPushButton* searchButton() const { return search_; }
    QPushButton* addCheckedButton() const { return addChecked_; }
    QTreeView* folderTree() const { return tree_; }
    // The places' buttons, each holding its folder as its "folder" property.
    const std::vector<QToolButton*>& placeButtons() const { return places_; }

    void viewChanged(const layout::SearchView& view) override;
    void closeView(bool) override {}
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPlaces();
    void buildFolderTree(const QString& startFolder);
    void scrollToCurrentFolder();
    void buildSearchBox();
    void buildSearchList();
    void folderChosen();
    void syncSelectionFromList();
    layout::SearchScope scope() const;
    void setBusyCursor(bool busy);

    const base::TextLookup& texts_;
    base::Prompter& prompter_;
    QtNotifier notifier_;
    std::unique_ptr<layout::SearchController> controller_;

    QFileSystemModel* folders_ = nullptr;
    QTreeView* tree_ = nullptr;
    std::vector<QToolButton*> places_;
    QWidget* placesRow_ = nullptr;
    // The folder to keep in view while the tree loads its parents.
    QString scrollPending_;
    QLabel* searchForLabel_ = nullptr;
    QLineEdit* text_ = nullptr;
    QButtonGroup* scopes_ = nullptr;
    QPushButton* search_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    TrackTableModel* tableModel_ = nullptr;
    QTreeView* list_ = nullptr;
    QPushButton* addChecked_ = nullptr;
    QPushButton* addAll_ = nullptr;
    bool busyCursor_ = false;
};

} // namespace ui
