#pragma once
#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/settings.h"
#include "base/notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "burn/burn_now.h"
#include "burn/burn_session.h"
#include "burn/ejector.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace ui {

class QtNotifier;

// The burn dialog ("Burning Audio CD"): a view of burn::BurnSession. It shows
// the settings page, the progress page with its stages (the verify's only
// when the burn verifies), one bar and the verify's times, and
// the error, success and cancelled pages; it forwards its two buttons and the
// settings page's controls to the session and hands the burn threads'
// messages to it on the GUI thread. Closing the window is the Cancel button.
class BurnDialog final : public QDialog, public burn::BurnSessionObserver {
    Q_OBJECT
public:
    BurnDialog(burn::PreparedBurn burn, const base::TextLookup& texts, base::Prompter& prompter, base::Notifier* log,
               burn::Ejector& ejector, QWidget* parent = nullptr);
    ~BurnDialog() override;

    burn::BurnSession& session() { return *session_; }

    void viewChanged(const burn::BurnDialogView& view) override;
    void closeView(bool accepted) override;
    void showLog() override;

    // The buttons, as a click runs them.
    void pressAction();
    QPushButton* actionButton() const { return action_; }
    QLabel* successSummary() const { return successSummary_; }
    void pressCancel();

    // A line the success page of a real write adds (where the image
    // recorder put the disc image); empty for none.
    void setWrittenNote(std::function<std::string()> note) { writtenNote_ = std::move(note); }

    void retranslate();

signals:
    // A failure wants the log window in view.
    void logRequested();

protected:
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildSettingsPage();
    QWidget* buildProgressPage();
    QWidget* buildSuccessPage();
    QTableWidget* buildLoudnessTable(const char* name, QWidget* page);
    void renderSettingsPage(const burn::BurnParameters& p, const burn::BurnDialogView& view);
    void renderLoudness(QTableWidget* table, const burn::BurnDialogView& view);
    QWidget* buildMessagePage(QLabel*& heading, QLabel*& body);
    // Grows the window until the page's text fits.
    void fitPage();

    const base::TextLookup& texts_;
    // Declared before the session: the session joins the burn threads,
    // which post to the notifier, before the notifier goes away.
    std::unique_ptr<QtNotifier> notifier_;
    std::unique_ptr<burn::BurnSession> session_;
    bool rendering_ = false;
    std::function<std::string()> writtenNote_;

    QStackedWidget* pages_ = nullptr;
    QRadioButton* simulate_ = nullptr;
    QRadioButton* writeCd_ = nullptr;
    QComboBox* speed_ = nullptr;
    QLabel* speedLabel_ = nullptr;
    QCheckBox* normalize_ = nullptr;
    QLabel* normalizeByLabel_ = nullptr;
    QComboBox* normalizeBy_ = nullptr;
    QLabel* targetLabel_ = nullptr;
    QLineEdit* target_ = nullptr;
    QLabel* targetRefusal_ = nullptr;
    QLabel* resamplerLabel_ = nullptr;
    QComboBox* resampler_ = nullptr;
    QCheckBox* exactLength_ = nullptr;
    QCheckBox* cdText_ = nullptr;
    QCheckBox* verify_ = nullptr;
    std::array<QLabel*, burn::kStageCount> stages_{};
    QProgressBar* bar_ = nullptr;
    QLabel* times_ = nullptr;
    QTableWidget* progressLoudness_ = nullptr; // the loudness pre-pass's results on the progress page
    QTableWidget* successLoudness_ = nullptr;  // and on the success page
    QLabel* errorHeading_ = nullptr;
    QLabel* errorText_ = nullptr;
    QLabel* successStatus_ = nullptr;
    QLabel* successSummary_ = nullptr;
    QLabel* cancelledHeading_ = nullptr;
    QLabel* cancelledBody_ = nullptr;
    QPushButton* action_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The whole "Burn Now!" command: the checks, the job, the modal dialog, and
// the settings page's values kept afterwards. The context's settings are
// filled from the application's settings here.
// showLogWindow brings the log window into view after a failure; writtenNote
// (may be empty) gives the success page's line after a real write. True
// when a real write succeeded.
bool runBurnNow(burn::BurnNowContext& context, app::Settings& settings, base::Notifier* log, burn::Ejector& ejector,
                QWidget* parent, const std::function<void()>& showLogWindow,
                const std::function<std::string()>& writtenNote = {});

} // namespace ui
