#pragma once
#include <QDialog>

#include <memory>

#include "base/notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "import/extraction_controller.h"
#include "ui/qt_notifier.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {

// "Extracting Audio Track": the current track, a progress bar with its
// percentage, the elapsed and the estimated time, and Cancel, over the
// core's extraction controller. The worker starts when the window shows; the
// window closes by itself when every track is done or a failure was shown.
class ExtractDialog final : public QDialog, public base::ViewObserver<cdimport::ExtractionView> {
    Q_OBJECT
public:
    // mainWindow receives the finished files, log the checksums; both may be null.
    ExtractDialog(cdimport::ExtractJob job, const base::TextLookup& texts, base::Prompter& prompter,
                  base::Notifier* mainWindow, base::Notifier* log, QWidget* parent = nullptr);
    ~ExtractDialog() override;

    cdimport::ExtractionController& controller() { return *controller_; }
    QLabel* trackField() const { return track_; }
    QLabel* percentField() const { return percent_; }
    QProgressBar* progressBar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }

    void viewChanged(const cdimport::ExtractionView& view) override;
    void closeView(bool accepted) override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    const base::TextLookup& texts_;
    QLabel* trackLabel_ = nullptr;
    QLabel* track_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* elapsedLabel_ = nullptr;
    QLabel* elapsed_ = nullptr;
    QLabel* estimatedLabel_ = nullptr;
    QLabel* estimated_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QtNotifier notifier_;
    std::unique_ptr<cdimport::ExtractionController> controller_;
};

} // namespace ui
