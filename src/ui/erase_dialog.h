#pragma once
#include <QDialog>

#include <memory>

#include "base/text_lookup.h"
#include "driver/erase_controller.h"
#include "ui/qt_notifier.h"
#include "ui/qt_prompter.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace driver {
class CDRDriver;
}

namespace ui {

// "Erase CD-RW": the method list, its description (the elapsed time while
// erasing) and the "Erase" and "Cancel" buttons over the core's erase
// controller. It closes by itself when the recorder is ready again; Cancel,
// Escape and the close box stop a running erase.
class EraseDialog final : public QDialog, public base::ViewObserver<driver::EraseView> {
    Q_OBJECT
public:
    EraseDialog(driver::CDRDriver& driver, const base::TextLookup& texts, base::Notifier* log,
                QWidget* parent = nullptr);
    ~EraseDialog() override;

    driver::EraseController& controller() { return *controller_; }
    // For tests: the method list, the description field and the buttons.
    QComboBox* methodList() const { return methods_; }
    QLabel* descriptionField() const { return description_; }
    QPushButton* eraseButton() const { return erase_; }
    QPushButton* cancelButton() const { return cancel_; }

    void viewChanged(const driver::EraseView& view) override;
    void closeView(bool accepted) override;
    void retranslate();

public slots:
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    const base::TextLookup& texts_;
    QGroupBox* group_ = nullptr;
    QComboBox* methods_ = nullptr;
    QLabel* description_ = nullptr;
    QPushButton* erase_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QtPrompter prompter_;
    QtNotifier notifier_;
    std::unique_ptr<driver::EraseController> controller_;
};

// The main window's "Erase CD-RW..." command: opens the dialog modally over
// the recorder driver, or shows message 136 when there is none.
void runEraseCommand(driver::CDRDriver* driver, const base::TextLookup& texts, base::Notifier* log,
                     QWidget* parent);

} // namespace ui
