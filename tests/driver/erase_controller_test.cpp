#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "base/message_queue.h"
#include "base/recording_notifier.h"
#include "driver/cdr_driver.h"
#include "driver/driver_messages.h"
#include "driver/erase_controller.h"
#include "fake_recorder.h"

using namespace drivertest;
using driver::EraseController;
using State = driver::EraseController::State;

namespace {

class Window final : public base::ViewObserver<driver::EraseView> {
public:
    void viewChanged(const driver::EraseView& view) override { descriptions.push_back(view.description); }
    void closeView(bool accepted) override { closed = accepted; }
    std::vector<std::string> descriptions;
    std::optional<bool> closed;
};

// A recorder that answers TEST UNIT READY after BLANK from a script: a
// number of "in progress" polls, then a final answer.
class EraseFixture : public ::testing::Test {
protected:
    base::TextLookup texts;
    FakeRecorder recorder;
    driver::CDRDriver drv{texts};
    std::shared_ptr<testsupport::VirtualPacer> pacer = std::make_shared<testsupport::VirtualPacer>();
    base::ScriptedPrompter prompter;
    base::MessageQueue messages;
    base::RecordingNotifier log;
    Window window;
    std::unique_ptr<EraseController> controller;

    bool trayEmpty = false;
    Answer blankAnswer = Answer::good();
    int busyPollsLeft = 0;               // 2/04/07 answers after BLANK
    Answer afterBusy = Answer::good();   // then this, for ever
    bool blankSent = false;

    void SetUp() override
    {
        drv.setTransport(&recorder);
        drv.setPacer(pacer);
        recorder.setHandler([this](const SentCommand& c, std::span<std::uint8_t>) {
            if (c.opcode() == driver::cdb::kBlank) {
                blankSent = true;
                return blankAnswer;
            }
            if (c.opcode() == driver::cdb::kTestUnitReady) {
                if (trayEmpty)
                    return Answer::check(2, 0x3A, 0);
                if (blankSent && busyPollsLeft > 0) {
                    --busyPollsLeft;
                    return Answer::check(2, 0x04, 0x07);
                }
                if (blankSent)
                    return afterBusy;
            }
            return Answer::good();
        });
        controller = std::make_unique<EraseController>(drv, texts, messages, prompter, &log);
        controller->setObserver(&window);
    }

    // The dialog's event loop: hands the worker's messages to the
    // controller until the window has closed.
    void runUntilClosed()
    {
        for (int i = 0; i < 2000 && !window.closed; ++i)
            messages.dispatch([&](const base::Message& m) { controller->handle(m); }, std::chrono::milliseconds(5));
        ASSERT_TRUE(window.closed.has_value());
        EXPECT_FALSE(controller->workersRunning());
    }

    std::vector<std::string> logLines() const
    {
        std::vector<std::string> lines;
        for (const auto& m : log.messages())
            lines.push_back(m.text);
        return lines;
    }
};

TEST_F(EraseFixture, OpensOnQuickEraseWithItsDescription)
{
    const driver::EraseView& view = controller->view();
    EXPECT_EQ(view.caption, "Erase CD-RW");
    EXPECT_EQ(view.methods, (std::vector<std::string>{"Quick-erase reritable media", "Full-erase rewritable media"}));
    EXPECT_EQ(view.eraseText, "Erase");
    EXPECT_EQ(view.method, 0);
    EXPECT_EQ(view.description, texts.text(339));
    controller->setMethod(1);
    EXPECT_EQ(controller->view().description, texts.text(340));
    controller->setMethod(0);
    EXPECT_EQ(controller->view().description, texts.text(339));
    EXPECT_TRUE(controller->view().methodsEnabled);
    EXPECT_TRUE(controller->view().eraseEnabled);
}

TEST_F(EraseFixture, NoDiscShows343AndSendsNoBlank)
{
    trayEmpty = true;
    EXPECT_FALSE(controller->erase());
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, "No CD-RW disc found.  Please insert the CD-RW disc to be erased.");
    EXPECT_TRUE(recorder.sentWithOpcode(driver::cdb::kBlank).empty());
    EXPECT_EQ(controller->state(), State::Idle);
    EXPECT_TRUE(controller->view().eraseEnabled);
}

struct EraseCase {
    int method;
    std::uint8_t blankByte1;
    int busyPolls;
    const char* lastElapsed;
};

class EraseMethods : public EraseFixture, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(EraseMethods, BlankThenPollEverySecondUntilReady)
{
    const EraseCase c = GetParam();
    busyPollsLeft = c.busyPolls;
    controller->setMethod(c.method);
    ASSERT_TRUE(controller->erase());
    EXPECT_FALSE(controller->view().methodsEnabled);
    EXPECT_FALSE(controller->view().eraseEnabled);
    runUntilClosed();
    const auto blanks = recorder.sentWithOpcode(driver::cdb::kBlank);
    ASSERT_EQ(blanks.size(), 1u);
    EXPECT_EQ(blanks[0].cdb[1], c.blankByte1);
    EXPECT_EQ(controller->state(), State::Finished);
    EXPECT_EQ(window.closed, true);
    EXPECT_EQ(controller->view().description,
              std::string("Erasing ReWritable, Please wait...\nElapsed time: ") + c.lastElapsed + " min");
    ASSERT_EQ(pacer->pauses.size(), static_cast<std::size_t>(c.busyPolls));
    for (auto pause : pacer->pauses)
        EXPECT_EQ(pause.count(), 1000);
    EXPECT_EQ(logLines(), std::vector<std::string>{"The CD-RW is erased."});
}

INSTANTIATE_TEST_SUITE_P(QuickAndFull, EraseMethods,
                         ::testing::Values(EraseCase{0, 0x11, 40, "00:40"}, EraseCase{1, 0x10, 125, "02:05"},
                                           EraseCase{0, 0x11, 0, "00:00"}));

TEST_F(EraseFixture, ElapsedTextSplitsMinutesAndSeconds)
{
    EXPECT_EQ(EraseController::elapsedText(texts, 125000), "Erasing ReWritable, Please wait...\nElapsed time: 02:05 min");
    EXPECT_EQ(EraseController::elapsedText(texts, 59999), "Erasing ReWritable, Please wait...\nElapsed time: 00:59 min");
}

// Every way an erase can fail ends as failed with its text and never as
// erased: the recorder's answers decide.
struct FailureCase {
    const char* name;
    Answer blank;
    int busyPolls;
    Answer afterBusy;
    const char* shown;
    std::vector<std::string> logged;
};

class EraseFailures : public EraseFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EraseFailures, AreReportedNeverTakenForSuccess)
{
    const FailureCase& c = GetParam();
    blankAnswer = c.blank;
    busyPollsLeft = c.busyPolls;
    afterBusy = c.afterBusy;
    drv.setLogWindow(&log);
    ASSERT_TRUE(controller->erase());
    runUntilClosed();
    EXPECT_EQ(controller->state(), State::Failed);
    EXPECT_EQ(window.closed, false);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, c.shown);
    EXPECT_EQ(prompter.asked()[0].icon, base::Icon::Error);
    // The recorder's answer, then the failure itself.
    std::vector<std::string> logged = c.logged;
    logged.push_back(c.shown);
    EXPECT_EQ(logLines(), logged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EraseFailures,
    ::testing::Values(
        FailureCase{"BlankRefused", Answer::check(5, 0x64, 0x00), 0, Answer::good(),
                    "The recorder refused to erase the disc. Make sure a rewritable disc (CD-RW) is in the recorder; "
                    "the log window has the recorder's answer.",
                    {"Error: sense key = 05,sense code = 64,qual_code = 00\r\n"}},
        FailureCase{"BlankNeverReachedTheRecorder", Answer::failed(), 0, Answer::good(),
                    "The erase command could not be sent to the recorder. Check that the recorder is connected and "
                    "switched on.",
                    {}},
        FailureCase{"EraseFailureWhilePolling", Answer::good(), 3, Answer::check(3, 0x51, 0x00),
                    "Erasing the CD-RW failed. The recorder reported:\nError: sense key = 03,sense code = "
                    "51,qual_code = 00",
                    {"Error: sense key = 03,sense code = 51,qual_code = 00\r\n"}},
        FailureCase{"MediumRemovedWhilePolling", Answer::good(), 1, Answer::check(2, 0x3A, 0x00),
                    "Erasing the CD-RW failed. The recorder reported:\nError: sense key = 02,sense code = "
                    "3a,qual_code = 00",
                    {"Error: sense key = 02,sense code = 3a,qual_code = 00\r\n"}},
        FailureCase{"InProgressForEver", Answer::good(), 1000000, Answer::good(),
                    "The recorder did not finish erasing within 90 minutes. The disc is probably unusable; try to "
                    "erase it again.",
                    {}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(EraseFixture, TheTimeLimitIsTheFullEraseOfAnEightyMinuteBlankPlusAMargin)
{
    busyPollsLeft = 1000000;
    ASSERT_TRUE(controller->erase());
    runUntilClosed();
    // One poll a second from 0 up to and including 90:00.
    EXPECT_EQ(pacer->pauses.size(), 90u * 60u);
}

TEST_F(EraseFixture, CancelWhilePollingStopsAndClosesOnceTheWorkerHasEnded)
{
    busyPollsLeft = 1000000;
    base::ManualResetEvent polled;
    base::ManualResetEvent cancelled;
    // The worker waits in its third pause until Cancel has been pressed.
    pacer->onPause = [&](std::size_t count) {
        if (count == 3) {
            polled.set();
            cancelled.wait(std::chrono::seconds(20));
        }
    };
    ASSERT_TRUE(controller->erase());
    ASSERT_TRUE(polled.wait(std::chrono::seconds(20)));
    controller->pressCancel();
    cancelled.set();
    EXPECT_EQ(controller->state(), State::Cancelled);
    runUntilClosed();
    EXPECT_EQ(window.closed, false);
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_EQ(logLines(),
              std::vector<std::string>{"Erasing was cancelled. The CD-RW is probably unusable until it is erased again."});
}

TEST_F(EraseFixture, MethodCannotChangeWhileErasing)
{
    busyPollsLeft = 2;
    ASSERT_TRUE(controller->erase());
    controller->setMethod(1);
    EXPECT_FALSE(controller->erase());
    runUntilClosed();
    EXPECT_EQ(controller->view().method, 0);
    EXPECT_EQ(recorder.sentWithOpcode(driver::cdb::kBlank).size(), 1u);
}

} // namespace
