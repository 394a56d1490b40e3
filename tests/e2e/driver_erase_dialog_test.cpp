/*
 * Drives the erase dialog end to end against a virtual CD-RW recorder, and is built only when the
 * UI option is defined. The test checks the method list and its description texts, starts an
 * erase, then spins the event loop until the dialog closes itself. Afterwards it checks the dialog
 * result, the controller state and the final elapsed-time text.
 */
#ifdef SONATRIX_E2E_WITH_UI

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include "driver/driver_factory.h"
#include "driver_write_harness.h"
#include "support/temp_dir.h"
#include "ui/erase_dialog.h"

using namespace drivere2e;

namespace {

// QApplication requires argc and argv to stay valid while it exists, and these namespace-scope
// copies outlive every test.
char appName[] = "test_e2e";
char* appArgv[] = {appName, nullptr};
int appArgc = 1;

// Runs the event loop until the dialog has closed (or 20 s have passed).
void waitUntilClosed(QDialog& dialog)
{
    QElapsedTimer timer;
    timer.start();
    while (dialog.isVisible() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(EraseDialog, ErasesTheCdRwAndClosesByItself)
{
    QApplication app(appArgc, appArgv);
    testsupport::TempDir dir;
    base::TextLookup texts;
    auto config = VirtualRecorder::blankCdR(dir.path());
    config.medium.kind = vdrive::MediumKind::BlankCdRw;
    config.faults.busyAfterBlank = 2;
    VirtualRecorder recorder(dir.path(), config);
    auto drv = driver::createRecorderDriver(1, "", &recorder.transport(), texts).driver;
    drv->setPacer(std::make_shared<testsupport::VirtualPacer>());

    ui::EraseDialog dialog(*drv, texts, nullptr);
    EXPECT_EQ(dialog.methodList()->count(), 2);
    EXPECT_EQ(dialog.methodList()->itemText(0).toStdString(), texts.text(337));
    EXPECT_EQ(dialog.descriptionField()->text().toStdString(), texts.text(339));
    EXPECT_EQ(dialog.eraseButton()->text().toStdString(), "Erase");
    // Selecting the second method must switch the description to that method's own text.
    dialog.methodList()->setCurrentIndex(1);
    EXPECT_EQ(dialog.descriptionField()->text().toStdString(), texts.text(340));

    dialog.open();
    dialog.eraseButton()->click();
    // While the erase runs, both controls are expected to be disabled, so neither the method nor a
    // second erase can be started.
    EXPECT_FALSE(dialog.eraseButton()->isEnabled());
    EXPECT_FALSE(dialog.methodList()->isEnabled());
    waitUntilClosed(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.controller().state(), driver::EraseController::State::Finished);
    EXPECT_EQ(dialog.descriptionField()->text().toStdString(),
              "Erasing ReWritable, Please wait...\nElapsed time: 00:02 min");
}

} // namespace

#endif
