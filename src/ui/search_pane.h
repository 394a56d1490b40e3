#pragma once
#include <QWidget>

#include <memory>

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
class QTreeView;

namespace layout {
class AddFlow;
}

namespace ui {

class TrackTableModel;

// The main window's left side: the folder tree (folders under the home
// folder), the search pane ("Search for:", All / Title / Artist, "Search
// Now!" or "Stop Search", the folder searched) and the search list with its
// two add buttons, over the core's search controller. Rows of the search
// list can be checked and dragged into the track list.
class SearchPane final : public QWidget, public base::ViewObserver<layout::SearchView> {
    Q_OBJECT
public:
    // listFiles: the setting "ListFile"; mp3Watchdog: "MP3DecoderWatchDog",
    // for measuring a checked candidate.
    SearchPane(const base::TextLookup& texts, base::Prompter& prompter, layout::AddFlow& adds, bool listFiles,
               long mp3Watchdog, QWidget* parent = nullptr);
    ~SearchPane() override;

    layout::SearchController& controller() { return *controller_; }
    // Chooses a folder in the tree as a click would.
    void selectFolder(const QString& path);
    // "Search Now!" or "Stop Search", whichever the button shows (also Enter).
    void pressSearchButton();

    // For tests and the main window.
    QTreeView* searchList() const { return list_; }
    TrackTableModel* tableModel() const { return tableModel_; }
    QLineEdit* searchField() const { return text_; }
    QRadioButton* scopeButton(layout::SearchScope scope) const;
    QPushButton* searchButton() const { return search_; }
    QPushButton* addCheckedButton() const { return addChecked_; }

    void viewChanged(const layout::SearchView& view) override;
    void closeView(bool) override {}
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildFolderTree();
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
