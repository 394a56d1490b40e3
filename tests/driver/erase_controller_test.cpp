#include <gtest/gtest.h>

#include <memory>

#include "base/recording_notifier.h"
#include "driver/cdr_driver.h"
#include "driver/driver_messages.h"
#include "driver/erase_controller.h"
#include "fake_recorder.h"

using namespace drivertest;
using driver::EraseController;

namespace {

// A recorder that is busy for a number of polls after BLANK.
class EraseFixture : public ::testing::Test {
protected:
    base::TextLookup texts;
    FakeRecorder recorder;
    driver::CDRDriver drv{texts};
    std::shared_ptr<FakePacer> pacer = std::make_shared<FakePacer>();
    base::ScriptedPrompter prompter;
    std::unique_ptr<EraseController> controller;
    // The dialog: messages from the worker go straight back to the controller.
    base::RecordingNotifier dialog{[this](const base::Message& m) {
        controller->handle(m);
        descriptions.push_back(controller->description());
    }};
    std::vector<std::string> descriptions;

    bool trayEmpty = false;
    Answer blankAnswer = Answer::good();
    int busyPollsLeft = 0;  // NOT READY answers after BLANK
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
            }
            return Answer::good();
        });
        controller = std::make_unique<EraseController>(drv, texts, dialog, prompter);
    }
};

TEST_F(EraseFixture, OpensOnQuickEraseWithItsDescription)
{
    EXPECT_EQ(controller->methodTexts(),
              (std::vector<std::string>{"Quick-erase reritable media", "Full-erase rewritable media"}));
    EXPECT_EQ(controller->eraseButtonText(), "Erase");
    EXPECT_EQ(controller->method(), 0);
    EXPECT_EQ(controller->description(), texts.text(339));
    controller->setMethod(1);
    EXPECT_EQ(controller->description(), texts.text(340));
    controller->setMethod(0);
    EXPECT_EQ(controller->description(), texts.text(339));
    EXPECT_TRUE(controller->controlsEnabled());
}

TEST_F(EraseFixture, NoDiscShows343AndSendsNoBlank)
{
    trayEmpty = true;
    EXPECT_FALSE(controller->erase());
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, "No CD-RW disc found.  Please insert the CD-RW disc to be erased.");
    EXPECT_TRUE(recorder.sentWithOpcode(driver::cdb::kBlank).empty());
    EXPECT_EQ(controller->state(), EraseController::State::Idle);
    EXPECT_TRUE(controller->controlsEnabled());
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
    EXPECT_FALSE(controller->controlsEnabled());
    controller->join();
    const auto blanks = recorder.sentWithOpcode(driver::cdb::kBlank);
    ASSERT_EQ(blanks.size(), 1u);
    EXPECT_EQ(blanks[0].cdb[1], c.blankByte1);
    EXPECT_EQ(controller->state(), EraseController::State::Finished);
    // One elapsed-time update per poll, then the finish.
    const auto elapsed = dialog.messagesWithId(driver::kMsgEraseElapsed);
    ASSERT_EQ(elapsed.size(), static_cast<std::size_t>(c.busyPolls + 1));
    EXPECT_EQ(elapsed.front().wParam, 0);
    EXPECT_EQ(elapsed.back().wParam, c.busyPolls * 1000);
    EXPECT_EQ(dialog.messages().back().id, driver::kMsgEraseFinished);
    EXPECT_EQ(descriptions.front(), "Erasing ReWritable, Please wait...\nElapsed time: 00:00 min");
    EXPECT_EQ(controller->description(),
              std::string("Erasing ReWritable, Please wait...\nElapsed time: ") + c.lastElapsed + " min");
    ASSERT_EQ(pacer->pauses.size(), static_cast<std::size_t>(c.busyPolls));
    for (auto pause : pacer->pauses)
        EXPECT_EQ(pause.count(), 1000);
}

INSTANTIATE_TEST_SUITE_P(QuickAndFull, EraseMethods,
                         ::testing::Values(EraseCase{0, 0x11, 40, "00:40"}, EraseCase{1, 0x10, 125, "02:05"},
                                           EraseCase{0, 0x11, 0, "00:00"}));

TEST_F(EraseFixture, ElapsedTextSplitsMinutesAndSeconds)
{
    EXPECT_EQ(EraseController::elapsedText(texts, 125000), "Erasing ReWritable, Please wait...\nElapsed time: 02:05 min");
    EXPECT_EQ(EraseController::elapsedText(texts, 59999), "Erasing ReWritable, Please wait...\nElapsed time: 00:59 min");
}

TEST_F(EraseFixture, RefusedBlankIsReportedNotTakenForSuccess)
{
    base::RecordingNotifier log;
    drv.setLogWindow(&log);
    blankAnswer = Answer::check(5, 0x64, 0x00);
    ASSERT_TRUE(controller->erase());
    controller->join();
    EXPECT_EQ(controller->state(), EraseController::State::Failed);
    EXPECT_TRUE(dialog.messagesWithId(driver::kMsgEraseElapsed).empty());
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, texts.text(driver::kTextEraseRefused));
    EXPECT_EQ(prompter.asked()[0].icon, base::Icon::Error);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].text, "Error: sense key = 05,sense code = 64,qual_code = 00\r\n");
}

TEST_F(EraseFixture, MethodCannotChangeWhileErasing)
{
    busyPollsLeft = 2;
    ASSERT_TRUE(controller->erase());
    controller->setMethod(1);
    EXPECT_FALSE(controller->erase());
    controller->join();
    EXPECT_EQ(controller->method(), 0);
    EXPECT_EQ(recorder.sentWithOpcode(driver::cdb::kBlank).size(), 1u);
}

} // namespace
