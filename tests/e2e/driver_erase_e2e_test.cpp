/*
 * Runs a disc erase end to end. Each test builds a virtual recorder, a recorder driver over its
 * pass-through transport and an EraseController, then plays the dialog's role by pumping the
 * controller's message queue until the worker ends. makeRecorder must run after any change to
 * config, because the recorder is built from a copy of it. It replaces recorder, driver and
 * controller, while messages, handled, prompter and log keep their contents across calls. burnDisc
 * writes a short disc so there is something to blank, blank() reads back the disc status, and the
 * last test checks that device set-up creates the driver chosen in the settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "base/message_queue.h"

#include "base/prompter.h"
#include "device/recorder_setup.h"
#include "support/scsi_target_port.h"
#include "driver/driver_factory.h"
#include "driver/driver_messages.h"
#include "driver/erase_controller.h"
#include "driver/recorder_driver_host.h"
#include "driver_write_harness.h"
#include "support/temp_dir.h"

using namespace drivere2e;
using driver::EraseController;

namespace {

class DriverErase : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    base::TextLookup texts;
    base::ScriptedPrompter prompter;
    std::shared_ptr<testsupport::VirtualPacer> pacer = std::make_shared<testsupport::VirtualPacer>();
    base::RecordingNotifier log;
    vdrive::VirtualDriveConfig config = VirtualRecorder::blankCdR(dir.path());
    std::unique_ptr<VirtualRecorder> recorder;
    std::unique_ptr<driver::CDRDriver> drv;
    std::unique_ptr<EraseController> controller;
    base::MessageQueue messages;
    std::vector<base::Message> handled;

    // Uses driver setting 1 (session-at-once, as the write tests name it) with no product name.
    // The controller gets the driver, the queue and the prompter, so erase results reach the test
    // as queued messages and prompts.
    void makeRecorder(vdrive::MediumKind medium)
    {
        config.medium.kind = medium;
        recorder = std::make_unique<VirtualRecorder>(dir.path(), config);
        drv = driver::createRecorderDriver(1, "", &recorder->transport(), texts).driver;
        drv->setPacer(pacer);
        drv->setLogWindow(&log);
        controller = std::make_unique<EraseController>(*drv, texts, messages, prompter, &log);
    }

    // The dialog's part: hands the worker's messages to the controller until
    // the erase has ended and its worker is gone.
    void runErase()
    {
        // At most 4000 dispatch rounds of up to 5 ms each bound the wait to about 20 seconds. The
        // loop goes on while the state is still Erasing or a worker is alive, so messages posted
        // after the state has changed are still handled.
        for (int i = 0; i < 4000 && (controller->state() == EraseController::State::Erasing ||
                                     controller->workersRunning());
             ++i)
            messages.dispatch(
                [&](const base::Message& m) {
                    // Every message is kept so tests can count what kinds were handled, as
                    // elapsedMessages does.
                    handled.push_back(m);
                    controller->handle(m);
                },
                std::chrono::milliseconds(5));
        EXPECT_FALSE(controller->workersRunning());
    }

    std::size_t elapsedMessages() const
    {
        // Counts over all of handled, which is never cleared, so callers compare against a count
        // taken before the erase.
        return static_cast<std::size_t>(std::count_if(handled.begin(), handled.end(), [](const base::Message& m) {
            return m.id == driver::kMsgEraseElapsed;
        }));
    }

    // Writes a short disc and puts it back in the tray.
    void burnDisc()
    {
        base::RecordingNotifier window;
        base::ManualResetEvent stop;
        // One 300-frame track; the session-at-once write leaves the tray open, as the write tests
        // check.
        ASSERT_TRUE(runWriteThread(*drv, {{300, "T", "P"}}, {}, window, stop).ok());
        // LoadUnload(false) closes the tray again, and TestUnitReady then takes the unit attention
        // of the reload so later commands see a ready unit.
        ASSERT_EQ(drv->LoadUnload(false), 1);
        drv->TestUnitReady();
    }

    int blank()
    {
        // Stays -1 if ReadDiscStatus does not set the flag; the tests read 1 as blank and 0 as
        // written.
        int isBlank = -1;
        std::int32_t capacity = 0;
        EXPECT_EQ(drv->ReadDiscStatus(isBlank, capacity), 1);
        return isBlank;
    }
};

TEST_F(DriverErase, QuickAndFullEraseBlankAWrittenCdRw)
{
    // Each method runs on a fresh recorder. The fault keeps the recorder busy for three polls
    // after BLANK, and the test expects four elapsed messages and 00:03 of elapsed time.
    for (int method : {EraseController::kQuickErase, EraseController::kFullErase}) {
        config.faults.busyAfterBlank = 3;
        makeRecorder(vdrive::MediumKind::BlankCdRw);
        burnDisc();
        ASSERT_EQ(blank(), 0);
        controller->setMethod(method);
        // Taken before the erase because handled still holds the messages of the previous round.
        const std::size_t before = elapsedMessages();
        ASSERT_TRUE(controller->erase());
        runErase();
        EXPECT_EQ(controller->state(), EraseController::State::Finished);
        EXPECT_EQ(elapsedMessages() - before, 4u);
        EXPECT_EQ(controller->view().description, "Erasing ReWritable, Please wait...\nElapsed time: 00:03 min");
        EXPECT_EQ(blank(), 1);
        // The prompter is shared by both rounds, so an empty list means neither erase asked
        // anything.
        EXPECT_TRUE(prompter.asked().empty());
    }
}

TEST_F(DriverErase, EmptyTrayShows343)
{
    makeRecorder(vdrive::MediumKind::BlankCdRw);
    recorder->drive().removeMedium();
    // With no medium, erase refuses at once and returns false: one prompt, no worker, and the
    // state stays Idle.
    EXPECT_FALSE(controller->erase());
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, texts.text(driver::kTextNoEraseDisc));
    EXPECT_EQ(controller->state(), EraseController::State::Idle);
}

TEST_F(DriverErase, ACdRIsNotErasedAndTheRefusalIsShown)
{
    makeRecorder(vdrive::MediumKind::BlankCdR);
    burnDisc();
    // On a CD-R the erase still starts (true); the refusal comes from the worker, so the state
    // becomes Failed only during runErase.
    ASSERT_TRUE(controller->erase());
    runErase();
    EXPECT_EQ(controller->state(), EraseController::State::Failed);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, texts.text(driver::kTextEraseRefused));
    // The recorder's answer, then the refusal, both as error lines.
    ASSERT_EQ(log.messages().size(), 2u);
    // rfind at position 0 is a prefix check.
    EXPECT_EQ(log.messages()[0].text.rfind("Error: sense key = 05,", 0), 0u);
    EXPECT_EQ(log.messages()[1].text, texts.text(driver::kTextEraseRefused));
    for (const auto& line : log.messages())
        EXPECT_EQ(static_cast<base::LogKind>(line.wParam), base::LogKind::Error);
    EXPECT_EQ(blank(), 0);
}

// A recorder that reports an error while it erases (3/51/00) or loses its
// disc (2/3A/00) during the polls after BLANK ends the erase as failed, with
// its answer in the log and the message naming it; the disc is not reported
// erased.
TEST_F(DriverErase, AnErrorDuringThePollsFailsTheEraseWithTheRecordersAnswer)
{
    struct Case {
        vdrive::Sense sense;
        const char* senseLine;
    };
    const Case cases[] = {
        {{0x3, 0x51, 0x00}, "Error: sense key = 03,sense code = 51,qual_code = 00"},
        {{0x2, 0x3A, 0x00}, "Error: sense key = 02,sense code = 3a,qual_code = 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.senseLine);
        config.faults.busyAfterBlank = 2;
        config.faults.blankPoll = vdrive::SenseFault{c.sense};
        makeRecorder(vdrive::MediumKind::BlankCdRw);
        burnDisc();
        // The prompter and the log keep the entries of earlier cases, so counts and searches start
        // from these marks.
        const std::size_t askedBefore = prompter.asked().size();
        const std::size_t linesBefore = log.messages().size();
        ASSERT_TRUE(controller->erase());
        runErase();
        EXPECT_EQ(controller->state(), EraseController::State::Failed);
        ASSERT_EQ(prompter.asked().size(), askedBefore + 1);
        const std::string told = prompter.asked().back().text;
        EXPECT_NE(told.find(c.senseLine), std::string::npos) << told;
        const auto lines = log.messages();
        // Only lines added in this case are searched.
        EXPECT_TRUE(std::any_of(lines.begin() + static_cast<long>(linesBefore), lines.end(),
                                [&](const base::Message& m) { return m.text.rfind(c.senseLine, 0) == 0; }));
    }
}

// The device set-up makes the recorder driver through the host.
TEST(RecorderDriverHost, DeviceSetUpMakesTheDriverOfTheChoice)
{
    testsupport::TempDir dir;
    base::TextLookup texts;
    base::ScriptedPrompter prompter;
    vdrive::VirtualDrive drive(VirtualRecorder::blankCdR(dir.path()));
    driver::RecorderDriverHost host(texts);
    // Each call makes a new transport and port over the same virtual drive, so every setUp finds
    // one drive at /dev/vsr0.
    device::TransportMaker maker = [&](int) -> std::unique_ptr<device::ScsiTransport> {
        auto port = std::make_unique<testsupport::ScsiTargetPort>();
        port->addDrive("/dev/vsr0", drive);
        return std::make_unique<device::PassThroughTransport>(device::TransportSettings{}, std::move(port));
    };
    device::RecorderSetup setup({maker, host, prompter, texts, dir / "device.txt"});
    // Settings 0 and 1 both give the MMC driver and 2 gives RAW. Each setUp hands the new driver
    // to host, and that driver must use the transport that setup holds.
    for (const auto& [setting, name] : std::vector<std::pair<int, std::string>>{{0, "MMC"}, {1, "MMC"}, {2, "RAW"}}) {
        device::RecorderSettings settings;
        settings.driver = setting;
        ASSERT_EQ(setup.setUp(settings), 1);
        ASSERT_NE(host.driver(), nullptr);
        EXPECT_EQ(host.driver()->name(), name);
        EXPECT_EQ(host.driver()->transport(), setup.transport());
        EXPECT_EQ(host.driver()->TestUnitReady(), driver::kUnitReady);
    }
    EXPECT_TRUE(prompter.asked().empty());
}

} // namespace
