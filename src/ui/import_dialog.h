#pragma once
#include <QDialog>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_paths.h"
#include "app/settings.h"
#include "base/notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "device/transport_factory.h"
#include "import/import_controller.h"
#include "import/request_spacing.h"
#include "ui/qt_notifier.h"
#include "ui/qt_prompter.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace ui {

// "Import Audio CD Tracks": the device box, the disc's tracks with check
// boxes, the status line, Play CD Track / Stop / Eject CD / Load CD tracks
// again, Query CDDB Online, Query MusicBrainz, Extract CD Track, the secure
// mode and Close, over the core's import controller. While it is open it
// asks the reader every two seconds whether the medium changed. Every drive
// command runs on the controller's worker: meanwhile the window stays
// responsive, shows the busy cursor and "Reading the disc…" while it reads.
class ImportDialog final : public QDialog,
                           public base::ViewObserver<cdimport::ImportView>,
                           private cdimport::MatchChooser,
                           private cdimport::ExtractionRunner {
    Q_OBJECT
public:
    struct Context {
        app::Settings& settings; // the dialog's choices are kept in it when it closes
        const app::AppPaths& paths;
        const base::TextLookup& texts;
        cdimport::RequestSpacing& musicBrainzSpacing;
        base::Notifier* mainWindow = nullptr; // receives the extracted files (1239)
        base::Notifier* log = nullptr;        // the log window
        std::chrono::milliseconds pollInterval{2000};
        // Replacements for tests; empty: the settings' transport, message
        // boxes and the "Inexact Match" dialog.
        device::PromptingTransportMaker makeTransport;
        base::Prompter* prompter = nullptr;
        cdimport::MatchChooser* chooser = nullptr;
    };

    explicit ImportDialog(Context context, QWidget* parent = nullptr);
    ~ImportDialog() override;

    cdimport::ImportController& controller() { return *controller_; }
    QComboBox* deviceBox() const { return devices_; }
    QTreeWidget* trackList() const { return tracks_; }
    QLabel* statusLine() const { return status_; }
    QCheckBox* secureBox() const { return secure_; }
    QCheckBox* accurateRipBox() const { return accurateRip_; }
    QCheckBox* flacBox() const { return flac_; }
    QTimer* mediumTimer() const { return timer_; }
    enum class Button { Play, Stop, Eject, Reload, QueryCddb, QueryMusicBrainz, Extract, Close };
    QPushButton* button(Button which) const { return buttons_[static_cast<std::size_t>(which)]; }

    void viewChanged(const cdimport::ImportView& view) override;
    void closeView(bool accepted) override;

public slots:
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<std::size_t> choose(const cdimport::MatchChoice& choice) override;
    void runExtraction(cdimport::ExtractJob job) override;
    void buildWidgets();
    void retranslate();
    void renderRows(const cdimport::ImportView& view);
    std::vector<int> selectedRows() const;

    Context context_;
    QtPrompter ownPrompter_;
    base::Prompter& prompter_;
    QtNotifier notifier_;
    QComboBox* devices_ = nullptr;
    QLabel* deviceLabel_ = nullptr;
    QTreeWidget* tracks_ = nullptr;
    QLabel* status_ = nullptr;
    QCheckBox* secure_ = nullptr;
    QCheckBox* accurateRip_ = nullptr;
    QCheckBox* flac_ = nullptr;
    std::vector<QPushButton*> buttons_;
    QTimer* timer_ = nullptr;
    std::vector<cdimport::ImportRow> shownRows_;
    std::unique_ptr<cdimport::ImportController> controller_;
};

// The main window's "Import Audio CD..." command: runs the dialog modally.
void runImportCommand(ImportDialog::Context context, QWidget* parent);

} // namespace ui
