#pragma once
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

#include "app/app_paths.h"
#include "app/language_files.h"
#include "app/options_flow.h"
#include "app/image_recorder.h"
#include "app/recorder_session.h"
#include "app/settings.h"
#include "base/notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "import/request_spacing.h"
#include "layout/add_flow.h"
#include "layout/layout_files.h"
#include "layout/track_list_model.h"
#include "player/track_list_rows.h"

class QEventLoop;
class QLabel;
class QSplitter;

namespace ui {

class CapacityGaugeWidget;
class LogWindow;
class PlayerHost;
class QtLayoutFileDialogs;
class QtNotifier;
class SearchPane;
class TrackListView;
class TrackTableModel;

// The main window's menu commands.
enum class Command {
    NewLayout, OpenLayout, Save, SaveAs, CdTextInfo, PrintCover, Log, Exit,
    AddFiles, Delete, DeleteAll, MoveUp, MoveDown, SelectAll, SelectNone, ClearSearchResult, Property, CopyToc,
    BurnNow, Play, ImportAudioCd, EraseCdRw, EjectCd, CloseTray, VolumeControl,
    Options,
    HelpContent, CheckNewVersion, About,
};

// The main window: the folder tree, search pane and search list on the left,
// the track list of the CD layout with its check boxes and numbers and the
// capacity gauge on the right, the status bar with the device text and the
// totals, the menus, and the log window. It owns the layout's model, the add
// queue and the add thread, the layout's file commands and the recorder (set
// up when the window starts); the rules live in the layout model, the layout
// files, the search controller, the recorder session and the burn and erase
// controllers, the window renders them and forwards commands. Closing the
// window (Exit or the close box) asks to save a modified layout; Escape does
// not close it.
class MainWindow final : public QMainWindow, private layout::AddFlowObserver {
    Q_OBJECT
public:
    // A language switch reloads texts.
    MainWindow(app::Settings& settings, const app::AppPaths& paths, base::TextLookup& texts,
               base::Prompter& prompter, QWidget* parent = nullptr);
    ~MainWindow() override;

    layout::TrackListModel& trackList() { return tracks_; }
    layout::AddFlow& addFlow() { return *addFlow_; }
    // New, Open, Save and Save As, with the save prompt.
    layout::LayoutFiles& layoutFiles() { return *layoutFiles_; }
    SearchPane* searchPane() const { return searchPane_; }
    base::Notifier& notifier();
    TrackListView* trackView() const { return view_; }
    LogWindow* logWindow() const { return log_; }
    // The mini player: Action ▸ Play, a double-click on a row.
    PlayerHost& player() { return *player_; }
    QAction* action(Command command) const;
    // Whether the command works in this build (others stay disabled).
    bool isAvailable(Command command) const;
    // The recorder: transport, driver, status text and the eject after a burn.
    app::RecorderSession& recorder() { return *recorder_; }
    const app::OptionsFlow& options() const { return *options_; }
    QString statusText() const;
    // "Checked: 5 tracks, 21:34" beside the totals.
    QString checkedStatusText() const;
    CapacityGaugeWidget* gauge() const { return gauge_; }
    QString deviceText() const;
    // The virtual image recorder, when it is the selected writer.
    const std::optional<app::ImageRecorder>& imageRecorder() const { return imageRecorder_; }
    void setDeviceText(const QString& text);

    // Queues the files as checked add requests, in order.
    void addFiles(const QStringList& paths);
    // Files dropped on the window or the track list: a playlist among them
    // opens as the layout (after the save prompt), the other files join it.
    void dropFiles(const QStringList& paths);

    // The commands, as the menu runs them.
    void newLayout();
    void openLayout();
    void takeCueAlbumTexts();
    void saveLayout();
    void saveLayoutAs();
    void clearSearchResult();
    void chooseAndAddFiles();
    void deleteSelected();
    void deleteAll();
    void moveUp();
    void moveDown();
    void selectAll();
    void selectNone();
    void showProperties();
    void copyTocToClipboard();
    void showLog() override;
    void burnNow();
    void importAudioCd();
    void play();
    void eraseCdRw();
    void ejectCd();
    void closeTray();
    // Help ▸ Content: the current language's help pages in the desktop's browser.
    void showHelp();
    // The language menu's command kLanguageCommandBase + index; another
    // number chooses English.
    void chooseLanguage(int command);
    // The language menu's entries, checked for the current language.
    const std::vector<QAction*>& languageActions() const { return languageActions_; }
    void showOptions();
    void showCdTextInfo();
    void printCover();
    void openVolumeControl();
    void showAbout();
    void checkNewVersion();

    // Starts a program detached from Sonatrix (QProcess::startDetached, no
    // shell); false when it could not be started. Tests replace it.
    using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
    void setProgramStarter(ProgramStarter starter) { startProgram_ = std::move(starter); }
    // The track list's context menu.
    QMenu* popupMenu() const { return popup_; }

    // Sets every text of the window from the current language.
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    void buildLanguageMenu();
    void checkCurrentLanguage();
    void buildPopupMenu();
    void buildCentralWidgets();
    void buildSearchPane();
    void applySettings();
    // The size of the first window, before any was remembered.
    QSize firstWindowSize() const;
    void storeWindowSettings();
    // A settings file that could not be written: an error box with the reason.
    void handleMessage(base::Message message);
    void refreshSummary();
    void refreshCommands();
    void setUpRecorder();
    // Finds out whether the selected writer is the virtual image recorder.
    void findImageRecorder();
    // "The disc image is ..." after a write to the image recorder; empty otherwise.
    std::string writtenImageNote() const;
    // False (after telling the user) while the tray is still being ejected.
    bool recorderFree();
    void syncSelectionToView();
    void syncSelectionFromView();
    void showFileError();
    void busyChanged(bool busy) override;

    app::Settings& settings_;
    app::AppPaths paths_;
    base::TextLookup& texts_;
    base::Prompter& prompter_;
    std::vector<app::LanguageEntry> languages_;

    layout::TrackListModel tracks_;
    std::unique_ptr<QtNotifier> notifier_;
    std::unique_ptr<layout::AddFlow> addFlow_;
    std::unique_ptr<QtLayoutFileDialogs> layoutDialogs_;
    std::unique_ptr<layout::LayoutFiles> layoutFiles_;
    // After the notifier: the drivers post their sense lines to it.
    std::unique_ptr<app::RecorderSession> recorder_;
    // The Options command's lists, policy and save, over the recorder.
    std::unique_ptr<app::OptionsFlow> options_;
    std::unique_ptr<PlayerHost> player_;
    std::unique_ptr<player::TrackListRows> searchRows_; // the search list as the player sees it

    QSplitter* splitter_ = nullptr;
    SearchPane* searchPane_ = nullptr;
    TrackTableModel* tableModel_ = nullptr;
    TrackListView* view_ = nullptr;
    CapacityGaugeWidget* gauge_ = nullptr;
    QLabel* deviceLabel_ = nullptr;
    QLabel* totalsLabel_ = nullptr;
    QLabel* checkedLabel_ = nullptr;
    LogWindow* log_ = nullptr;
    std::map<Command, QAction*> actions_;
    std::vector<QMenu*> menus_;
    std::vector<QAction*> languageActions_;
    QMenu* popup_ = nullptr;
    ProgramStarter startProgram_;
    std::optional<app::ImageRecorder> imageRecorder_;
    bool syncingSelection_ = false;
    QEventLoop* optionsProbeWait_ = nullptr; // while the Options command waits for its reader list
    // MusicBrainz takes one request a second from this program, whichever dialog asks.
    cdimport::RequestSpacing musicBrainzSpacing_{base::makeSystemPacer()};
};

} // namespace ui
