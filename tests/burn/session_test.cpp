/*
 * Exercises the burn dialog's session end to end. burnNow turns the checked rows of a
 * TrackListModel into a prepared job, asking its questions through a scripted prompter.
 * BurnSession then checks the medium, starts the worker threads, and folds their messages from a
 * MessageQueue into its state and its BurnDialogView. SessionTest supplies a MediumTransport whose
 * readiness, blank and capacity answers each test sets, a RecordingDriver on that transport, a
 * clock the test moves by hand, and an Ejector whose attempts are counted. Tests press the
 * dialog's buttons and pump messages until the session ends or a condition holds, then read the
 * view, the questions asked, the log and the driver's record.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/prompter.h"
#include "base/recording_notifier.h"
#include "base/text_lookup.h"
#include "burn/burn_fakes.h"
#include "burn/burn_messages.h"
#include "burn/burn_now.h"
#include "burn/burn_session.h"
#include "burn/ejector.h"
#include "base/message_queue.h"
#include "device/device_access.h"
#include "driver/fake_recorder.h"
#include "layout/track_list_model.h"
#include "support/session_runner.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"

namespace {

using base::Answer;
using burn::BurnPage;
using burn::BurnState;
using burn::StageMark;

// Counts view changes and log requests and keeps the accepted flag of the last closeView. closed
// stays empty until the session asks to close.
class Observer final : public burn::BurnSessionObserver {
public:
    void viewChanged(const burn::BurnDialogView&) override { ++changes; }
    void closeView(bool accepted) override { closed = accepted; }
    void showLog() override { ++logShown; }
    int changes = 0;
    int logShown = 0;
    std::optional<bool> closed;
};

// A CD layout of WAVE files, a stand-in recorder, and the dialog's services.
class SessionTest : public ::testing::Test {
protected:
    // The driver and the context share one transport, so a single Medium answers both the
    // session's medium checks and the driver.
    SessionTest() { driver.setTransport(&transport); }

    // Writes the WAVE file and appends a row whose byteLength is rounded up to whole seconds of CD
    // audio. For example, 44100 + 100 frames at 44100 Hz gives 2 seconds, 352800 bytes.
    layout::TrackItem& addWave(const std::string& name, testsupport::WaveSpec spec, bool checked = true)
    {
        const auto path = dir / name;
        testsupport::writeWaveFile(path, spec);
        layout::TrackItem item;
        item.title = name;
        item.artist = "Artist";
        item.path = path.string();
        const std::uint64_t seconds = (spec.frames + spec.sampleRate - 1) / spec.sampleRate;
        item.byteLength = static_cast<std::uint32_t>(seconds * 176400);
        item.fileType = layout::FileType::Wave;
        item.stereo = spec.channels == 2;
        item.sampleRate = spec.sampleRate;
        item.initiallyChecked = checked;
        tracks.insertRow(item);
        return tracks.item(tracks.rowCount() - 1);
    }

    // Each call replaces the prompter with one that holds no scripted answers, so every question
    // burnNow asks gets the fallback. The close callback counts mini player closes.
    burn::BurnNowContext context(Answer fallback = Answer::Yes)
    {
        prompter = std::make_unique<base::ScriptedPrompter>(std::vector<Answer>{}, fallback);
        return burn::BurnNowContext{tracks,   &driver, &transport, "Album", "Band", settings,
                                    texts,    *prompter, [this] { ++playerCloses; }};
    }

    // burnNow runs with a prompter that gives only the fallback. The scripted answers go to a
    // fresh prompter handed to the session, so they are spent on the dialog's own questions.
    // services.now reads the test's clock, so elapsed times follow clock rather than real time.
    // Returns null when burnNow refuses.
    std::unique_ptr<burn::BurnSession> open(std::vector<Answer> answers = {}, Answer fallback = Answer::Yes)
    {
        auto ctx = context(fallback);
        auto prepared = burn::burnNow(ctx);
        if (!prepared)
            return nullptr;
        prompter = std::make_unique<base::ScriptedPrompter>(std::move(answers), fallback);
        burn::BurnSession::Services services{texts, *prompter, messages, &log, ejector};
        services.now = [this] { return clock; };
        auto session = std::make_unique<burn::BurnSession>(std::move(*prepared), std::move(services));
        session->setObserver(&observer);
        return session;
    }

    // Hands the workers' messages to the session until it has ended.
    void runToEnd(burn::BurnSession& session)
    {
        ASSERT_TRUE(testsupport::runSessionToEnd(session, messages, std::chrono::seconds(60)));
    }

    // Handles messages until the predicate holds.
    void runUntil(burn::BurnSession& session, const std::function<bool()>& done)
    {
        ASSERT_TRUE(testsupport::runSessionUntil(session, messages, done, std::chrono::seconds(30)));
    }

    // Question texts in the order the current prompter was asked them. Replacing the prompter
    // through context or open drops the earlier questions.
    std::vector<std::string> asked() const
    {
        std::vector<std::string> texts;
        for (const auto& q : prompter->asked())
            texts.push_back(q.text);
        return texts;
    }

    // Joins the workers, then checks that none is running and that the job's queue holds no block.
    void expectCleanEnd(burn::BurnSession& session)
    {
        session.waitForWorkers();
        EXPECT_FALSE(session.workersRunning());
        EXPECT_EQ(session.job().queue.count(), 0u);
    }

    testsupport::TempDir dir;
    std::chrono::steady_clock::time_point clock;  // the session's clock; tests move it on
    base::TextLookup texts;
    layout::TrackListModel tracks{texts};
    burntest::MediumTransport transport;
    burntest::RecordingDriver driver{texts};
    burn::BurnSettings settings;
    std::unique_ptr<base::ScriptedPrompter> prompter;
    base::MessageQueue messages;
    base::RecordingNotifier log;
    burn::Ejector ejector;
    Observer observer;
    int playerCloses = 0; // the mini player was told to close
};

// Two seconds of 44.1 kHz 16-bit stereo: 88200 frames, which addWave turns into 2 × 176400 bytes.
constexpr testsupport::WaveSpec kTwoSeconds{44100, 2, 16, 88200};

TEST_F(SessionTest, BurnNowRefusesWithoutRecorderOrCheckedTrack)
{
    addWave("a.wav", kTwoSeconds, false);
    // The only row is unchecked, so burnNow refuses with one question and no job.
    auto ctx = context();
    EXPECT_FALSE(burn::burnNow(ctx));
    EXPECT_EQ(asked(), std::vector<std::string>{texts.text(burn::kTextNoTrackChecked)});

    // A new context replaces the prompter, so asked() holds only the missing-writer error.
    auto noRecorder = context();
    noRecorder.driver = nullptr;
    EXPECT_FALSE(burn::burnNow(noRecorder));
    EXPECT_EQ(asked(), std::vector<std::string>{texts.text(burn::kTextNoWriter)});
    EXPECT_EQ(prompter->asked()[0].icon, base::Icon::Error);
}

TEST_F(SessionTest, ARecorderOpenedForReadingOnlyIsNamedWithTheFixBeforeABurn)
{
    addWave("a.wav", kTwoSeconds);
    // A writer entry marked readOnly whose device path is an existing empty file, so
    // deviceGroupName can name a group. burnNow refuses before any GetSessionInfo call, with a
    // text that names the path once and the group twice.
    device::DeviceEntry recorder;
    recorder.writer = 1;
    recorder.readOnly = true;
    recorder.devicePath = (dir / "sr0").string();
    testsupport::writeFile(recorder.devicePath, "");
    transport.listRecorder(recorder);
    const std::string group = device::deviceGroupName(recorder.devicePath);
    ASSERT_FALSE(group.empty());
    auto ctx = context();
    EXPECT_FALSE(burn::burnNow(ctx));
    EXPECT_EQ(asked(), std::vector<std::string>{texts.format(burn::kTextReadOnlyRecorder, recorder.devicePath.c_str(),
                                                             group.c_str(), group.c_str())});
    EXPECT_EQ(driver.record().sessionInfoCalls, 0);
}

TEST_F(SessionTest, BurnNowOffersToRemoveConvertedTracks)
{
    addWave("a.wav", kTwoSeconds);
    addWave("mono.wav", {44100, 1, 16, 44100});
    addWave("low.wav", {22050, 2, 16, 22050});
    addWave("unchecked.wav", {22050, 1, 16, 22050}, false);
    // Rows 2 and 3, the mono and the 22050 Hz tracks, are listed; the unchecked row is not. No
    // keeps all three checked tracks and every row. Yes removes the two converted rows, leaving
    // a.wav and the unchecked row, and a job of a.wav alone.
    for (Answer answer : {Answer::No, Answer::Yes}) {
        auto ctx = context(answer);
        auto prepared = burn::burnNow(ctx);
        ASSERT_TRUE(prepared);
        ASSERT_EQ(prompter->asked().size(), 1u);
        EXPECT_EQ(prompter->asked()[0].text, texts.format(burn::kTextConvertedTracks, "#2 #3 "));
        EXPECT_EQ(prompter->asked()[0].caption, texts.text(burn::kTextCheckSourceProperties));
        if (answer == Answer::No) {
            EXPECT_EQ(prepared->job->tracks.size(), 3u);
            EXPECT_EQ(tracks.rowCount(), 4u);
        } else {
            EXPECT_EQ(prepared->job->tracks.size(), 1u);
            EXPECT_EQ(tracks.rowCount(), 2u);
            EXPECT_EQ(prepared->job->tracks[0].title, "a.wav");
            EXPECT_EQ(prepared->job->tracks[0].performer, "Artist");
            EXPECT_EQ(prepared->job->tracks[0].fileType, audio::FileType::Wave); // the row's, not the name's
            EXPECT_EQ(prepared->job->totalBytes, 2u * 176400);
            EXPECT_EQ(prepared->job->albumTitle, "Album");
        }
    }
}

TEST_F(SessionTest, ARealWriteSucceedsStageByStage)
{
    addWave("a.wav", kTwoSeconds);
    // b.wav is one second and 100 frames, so it rounds up to two seconds. That makes four seconds
    // in all: "00:04" and 4 × 176400 bytes.
    addWave("b.wav", {44100, 2, 16, 44100 + 100});
    settings.normalize.normalize = false;
    auto session = open();
    const burn::BurnDialogView& view = session->view();
    EXPECT_EQ(view.caption, "Burning Audio CD");
    EXPECT_EQ(view.page, BurnPage::Settings);
    EXPECT_EQ(view.stageLabels[1], texts.text(burn::kTextSendingCueSheet)); // the MMC driver
    EXPECT_EQ(view.speedList.back(), "Maximum");
    // Speed index 3 reaches the driver as burnSpeed 3 once the write thread runs.
    session->setSpeedIndex(3);

    session->pressAction();
    // Normalisation is off and a default Medium answers ready and blank, so the write starts
    // without a question.
    EXPECT_TRUE(prompter->asked().empty());
    EXPECT_EQ(session->state(), BurnState::Writing);
    EXPECT_EQ(view.page, BurnPage::Progress);
    EXPECT_EQ(view.stages[0], StageMark::Done); // normalisation off
    EXPECT_FALSE(view.actionEnabled);

    // The clock moves 65 seconds before the run, and the summary shows that as Time Elapsed 01:05.
    clock += std::chrono::seconds(65);
    runToEnd(*session);
    EXPECT_EQ(driver.settings.burnSpeed, 3); // stored by the write thread
    EXPECT_EQ(session->state(), BurnState::Succeeded);
    EXPECT_EQ(view.page, BurnPage::Success);
    EXPECT_EQ(view.stages, (std::array<StageMark, 5>{StageMark::Done, StageMark::Done, StageMark::Done, StageMark::Done,
                                                     StageMark::Waiting}));
    EXPECT_EQ(view.stageLabels[burn::kStageVerify], ""); // no verify: no fifth stage
    EXPECT_EQ(view.statusText, texts.text(burn::kTextBurnedSuccessfully));
    EXPECT_EQ(view.summaryText, "Total Tracks : 2\nTotal Length : 00:04\nTime Elapsed: 01:05");
    EXPECT_EQ(view.cancelText, "&Close");
    EXPECT_EQ(driver.record().audio.size(), 4u * 176400);
    EXPECT_EQ(ejector.attempts(), 0);
    expectCleanEnd(*session);
    // No scan ran, so no peak became known.
    EXPECT_FALSE(tracks.item(0).peakKnown);

    // On the success page, Cancel closes the dialog as accepted.
    session->pressCancel();
    EXPECT_EQ(observer.closed, true);
    // The log heard the start and the end.
    EXPECT_EQ(log.messagesWithId(base::kMsgLogLine).front().text, texts.text(burn::kTextBurningStarted));
}

TEST_F(SessionTest, ASimulationAsksFirstAndKeepsItsCaption)
{
    addWave("a.wav", kTwoSeconds);
    settings.simulate = true;
    auto session = open({Answer::No});
    // The scripted No refuses the simulation question and leaves the session idle. The second
    // press finds no scripted answer left and gets the fallback Yes.
    session->pressAction();
    EXPECT_EQ(asked(), std::vector<std::string>{texts.text(burn::kTextSimulationQuestion)});
    EXPECT_EQ(session->state(), BurnState::Idle);

    session->pressAction(); // answered Yes now
    runToEnd(*session);
    EXPECT_EQ(session->state(), BurnState::Succeeded);
    EXPECT_EQ(session->view().caption, "Burning Audio CD [Simulation]");
    EXPECT_EQ(session->view().statusText, texts.text(burn::kTextSimulationPassed));
    EXPECT_EQ(driver.flags.simulate, 1);
    EXPECT_TRUE(session->settings().simulate);
}

// The mini player plays on through the command's and the dialog's questions
// and closes when the burn starts.
TEST_F(SessionTest, TheMiniPlayerClosesWhenTheBurnStartsNotAtItsQuestions)
{
    addWave("a.wav", kTwoSeconds);
    settings.simulate = true;
    transport.medium.readyAnswers = {false};
    // Answers in order: No to the simulation question, Yes to it on the second press, then Cancel
    // when the tray first reports not ready. The third press has run out of scripted answers and
    // gets Yes, and the tray is ready because readyAnswers is spent; only then does the player
    // close.
    auto session = open({Answer::No, Answer::Yes, Answer::Cancel});
    EXPECT_EQ(playerCloses, 0);
    session->pressAction(); // the simulation question: No
    session->pressAction(); // Yes, then the tray is not ready: Cancel
    EXPECT_EQ(asked().size(), 3u);
    EXPECT_EQ(session->state(), BurnState::Idle);
    EXPECT_EQ(playerCloses, 0);
    session->pressAction();
    EXPECT_EQ(playerCloses, 1);
    runToEnd(*session);
    EXPECT_EQ(session->state(), BurnState::Succeeded);
    EXPECT_EQ(playerCloses, 1);
}

TEST_F(SessionTest, TheMediumLoopAsksUntilABlankIsIn)
{
    addWave("a.wav", kTwoSeconds);
    settings.normalize.normalize = false;
    {
        SCOPED_TRACE("not ready, retried, then a used disc, ejected and retried");
        // Each list gives one answer per ask and then ready or blank. The sequence is: not ready,
        // Retry, ready; then a used disc, ejected once, Retry, blank.
        transport.medium.readyAnswers = {false, true};
        transport.medium.blankAnswers = {false, true};
        auto session = open({Answer::Retry, Answer::Retry});
        session->pressAction();
        EXPECT_EQ(asked(), (std::vector<std::string>{texts.text(burn::kTextNotReady), texts.text(burn::kTextInsertBlank)}));
        EXPECT_EQ(transport.ejects, 1);
        runToEnd(*session);
        EXPECT_EQ(session->state(), BurnState::Succeeded);
    }
    {
        SCOPED_TRACE("cancelled at the tray");
        // setMedium resets the answer counters, so each case's lists are read from their first
        // answer.
        transport.setMedium({});
        transport.medium.readyAnswers = {false};
        auto session = open({Answer::Cancel});
        session->pressAction();
        EXPECT_EQ(session->state(), BurnState::Idle);
        EXPECT_EQ(session->view().page, BurnPage::Settings);
    }
    {
        SCOPED_TRACE("no disc information");
        transport.setMedium({});
        transport.medium.discInfoFails = true;
        auto session = open();
        session->pressAction();
        EXPECT_EQ(asked(), std::vector<std::string>{texts.text(burn::kTextDiscInfoError)});
        EXPECT_EQ(session->state(), BurnState::Idle);
    }
}

TEST_F(SessionTest, CapacityChecksFollowTheDiscAndTheNominalCapacity)
{
    // 783216000 is 333000 frames of 2352 bytes, the figure returned below 360000 frames. At 360000
    // frames the result is 360000 × 2352 = 846720000.
    EXPECT_EQ(burn::nominalCapacityBytes(359999), 783216000u);
    EXPECT_EQ(burn::nominalCapacityBytes(360000), 846720000u);

    layout::TrackItem& item = addWave("a.wav", kTwoSeconds);
    settings.normalize.normalize = false;
    struct Case {
        std::int32_t capacity;
        std::uint32_t bytes;
        std::vector<std::string> questions;
    };
    const Case cases[] = {
        {1000, 1001 * 2352, {texts.text(burn::kTextDiscTooSmall)}},       // larger than the disc: no question
        {359999, 783216000 + 2352, {texts.text(burn::kTextOverBurn)}},   // over 74 minutes
        {360000, 783216000 + 2352, {}},                                  // an 80-minute disc takes it
    };
    // Case 1 needs 1001 frames on a 1000-frame disc. Case 2 is one frame over the nominal size of
    // a 359999-frame disc, so the over-burn question comes and the scripted No leaves the session
    // idle. Case 3's disc nominally holds 846720000 bytes, so the burn starts and is then
    // cancelled.
    for (const Case& c : cases) {
        transport.medium.capacityFrames = c.capacity;
        item.byteLength = c.bytes;
        auto session = open({Answer::No});
        session->pressAction();
        EXPECT_EQ(asked(), c.questions);
        if (!c.questions.empty()) {
            EXPECT_EQ(session->state(), BurnState::Idle);
        } else {
            EXPECT_EQ(session->state(), BurnState::Writing);
            session->pressCancel();
            expectCleanEnd(*session);
        }
    }
}

TEST_F(SessionTest, CancelWhileNormalisingEjectsNothing)
{
    // Thirty seconds of audio to scan keeps the normalize thread busy while Cancel is pressed.
    addWave("a.wav", {44100, 2, 16, 44100 * 30});
    auto session = open();
    session->pressAction();
    EXPECT_EQ(session->state(), BurnState::Normalizing);
    EXPECT_EQ(session->view().stages[0], StageMark::Active);
    session->pressCancel();
    EXPECT_EQ(session->state(), BurnState::Cancelled);
    EXPECT_EQ(session->view().page, BurnPage::Cancelled);
    EXPECT_EQ(session->view().cancelText, "&Close");
    expectCleanEnd(*session);
    // Messages the workers posted before they ended are handled after the cancel and must not
    // restart the burn: there is no GetSessionInfo call and no eject.
    messages.dispatch([&](const base::Message& m) { session->handle(m); }, std::chrono::milliseconds(50));
    EXPECT_EQ(session->state(), BurnState::Cancelled); // a late 1225 starts nothing
    EXPECT_EQ(driver.record().sessionInfoCalls, 0);
    EXPECT_EQ(ejector.attempts(), 0);
    // On the cancelled page, Cancel closes the dialog as not accepted.
    session->pressCancel();
    EXPECT_EQ(observer.closed, false);
}

TEST_F(SessionTest, CancelWhileWritingStopsAndEjects)
{
    addWave("a.wav", {44100, 2, 16, 44100 * 20});
    settings.normalize.normalize = false;
    // From the second WriteData call on, the driver waits for the stop event, so the burn stays in
    // stage 2 until the cancel.
    driver.holdWritesFrom = 1;
    auto session = open();
    session->pressAction();
    runUntil(*session, [&] { return session->view().stages[2] == StageMark::Active; });
    session->pressCancel();
    EXPECT_EQ(session->state(), BurnState::Cancelled);
    EXPECT_EQ(session->view().page, BurnPage::Cancelled);
    // The eject runs on the ejector's own thread, so the test waits for it before counting the
    // tray's single eject.
    ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(10)));
    EXPECT_EQ(transport.ejects, 1);
    expectCleanEnd(*session);
    messages.dispatch([&](const base::Message& m) { session->handle(m); }, std::chrono::milliseconds(50));
    EXPECT_EQ(session->state(), BurnState::Cancelled);
    EXPECT_EQ(driver.record().finishCalls, 0);
    // The log keeps the cancellation.
    EXPECT_EQ(log.messagesWithId(base::kMsgLogLine).back().text, texts.text(burn::kTextCancelledPage));
}

// The verify's stage shows the track being read back, and its bar the
// elapsed and the estimated time on the session's clock.
TEST_F(SessionTest, TheVerifyStageShowsItsTrackAndTimes)
{
    addWave("a.wav", {44100, 2, 16, 44100 * 20});
    settings.normalize.normalize = false;
    settings.verify = true;
    driver.holdWritesFrom = 1; // the write thread stays inside writing; the test plays the verify's reports
    auto session = open();
    const burn::BurnDialogView& view = session->view();
    EXPECT_TRUE(view.parameters.verify);
    EXPECT_EQ(view.stageLabels[burn::kStageVerify], "");
    session->pressAction();
    EXPECT_EQ(view.stageLabels[burn::kStageVerify], "Verifying track 1");
    EXPECT_EQ(view.stages[burn::kStageVerify], StageMark::Waiting);
    runUntil(*session, [&] { return view.stages[2] == StageMark::Active; });

    // Hands a made-up worker message straight to the session, outside the queue, so the verify's
    // reports arrive in a known order.
    const auto report = [&](int id, std::int64_t wParam, std::int64_t lParam) {
        base::Message m;
        m.id = id;
        m.wParam = wParam;
        m.lParam = lParam;
        session->handle(m);
    };
    report(burn::kMsgVerifyTrack, 1, 0);
    EXPECT_EQ(view.stages[3], StageMark::Done);
    EXPECT_EQ(view.stages[burn::kStageVerify], StageMark::Active);
    clock += std::chrono::seconds(10);
    report(burn::kMsgVerifyTrack, 2, 0);
    // Track 2 at 250 of 1000 is 25%. Ten seconds elapsed at 25% give an estimate of 10 / 0.25 = 40
    // seconds.
    report(burn::kMsgVerifyProgress, 250, 1000);
    EXPECT_EQ(view.stageLabels[burn::kStageVerify], "Verifying track 2");
    EXPECT_EQ(view.progressPercent, 25);
    EXPECT_EQ(view.timeText, "Elapsed 00:10, estimated 00:40");
    // Escape asks nothing while the disc is only read.
    session->requestClose();
    EXPECT_TRUE(prompter->asked().empty());
    EXPECT_EQ(session->state(), BurnState::Cancelled);
    EXPECT_EQ(view.cancelledText, texts.text(burn::kTextVerifyCancelled));
    ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(10)));
    expectCleanEnd(*session);
}

TEST_F(SessionTest, EscapeDuringARealWriteAsksBeforeStoppingAndTheCancelIsLogged)
{
    addWave("a.wav", {44100, 2, 16, 44100 * 20});
    settings.normalize.normalize = false;
    driver.holdWritesFrom = 1;
    // The first close request is answered No and the write goes on; the second is answered Yes and
    // cancels.
    auto session = open({Answer::No, Answer::Yes});
    session->pressAction();
    runUntil(*session, [&] { return session->view().stages[2] == StageMark::Active; });
    session->requestClose();
    EXPECT_EQ(asked(), std::vector<std::string>{"Stop writing? The disc will probably be unusable."});
    EXPECT_EQ(session->state(), BurnState::Writing);
    session->requestClose();
    EXPECT_EQ(session->state(), BurnState::Cancelled);
    const auto lines = log.messages();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const base::Message& m) { return m.text == "The burn was cancelled."; }));
    ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(10)));
    expectCleanEnd(*session);
    session->requestClose(); // on the cancelled page it closes without a question
    // Still two questions, because nothing was asked on the cancelled page.
    EXPECT_EQ(prompter->asked().size(), 2u);
}

TEST_F(SessionTest, FailuresEndOnTheErrorPage)
{
    settings.normalize.normalize = false;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<std::string()> message;
        bool normalize;
        int ejects;
    };
    layout::TrackItem* item = &addWave("a.wav", kTwoSeconds);
    const std::string path = item->path;
    // The empty-file case runs with normalisation on, so the scan finds it before any write and
    // nothing is ejected. Every other case fails inside the write thread's work and ejects once.
    const Case cases[] = {
        {"write error", [&] { driver.failWrite = 1; }, [&] { return texts.text(driver::kTextWriteDataError); }, false, 1},
        {"preparation refused", [&] { driver.sessionInfoError = "Create cue sheet error."; },
         [] { return std::string("Create cue sheet error."); }, false, 1},
        {"source replaced by an empty file, found by the scan", [&] { testsupport::writeFile(path, ""); },
         [&] { return texts.format(154, path.c_str()); }, true, 0},
        {"source replaced by an ADPCM file, found while writing",
         [&] { testsupport::writeWaveFile(path, {44100, 2, 16, 44100, 0x0011}); },
         [&] { return texts.format(4302, path.c_str(), "IMA ADPCM"); }, false, 1},
    };
    // All cases share one source file. Each case first rewrites it as the two-second WAVE, clears
    // the previous case's driver faults and eject count, and applies its own fault only after
    // burnNow has read the rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeWaveFile(path, kTwoSeconds);
        driver.failWrite.reset();
        driver.sessionInfoError.clear();
        transport.ejects = 0;
        settings.normalize.normalize = c.normalize;
        auto session = open();
        c.arrange();
        session->pressAction();
        runToEnd(*session);
        EXPECT_EQ(session->state(), BurnState::Failed);
        EXPECT_EQ(session->view().page, BurnPage::Error);
        EXPECT_EQ(session->view().errorText, c.message());
        EXPECT_EQ(session->view().cancelText, "&Close");
        EXPECT_GE(observer.logShown, 1);
        ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(10)));
        EXPECT_EQ(transport.ejects, c.ejects);
        expectCleanEnd(*session);
        // The error must also appear as a log line whose wParam is 1.
        bool logged = false;
        for (const auto& m : log.messagesWithId(base::kMsgLogLine))
            logged = logged || (m.text == c.message() && m.wParam == 1);
        EXPECT_TRUE(logged);
    }
}

TEST_F(SessionTest, ASecondBurnDoesNotScanAgainAndScalesTheSameTracks)
{
    addWave("a.wav", kTwoSeconds);
    addWave("b.wav", {44100, 2, 16, 44100});
    std::vector<std::uint8_t> firstAudio;
    // Each burn gets a new driver but keeps the same rows. The first burn scans the peaks and
    // stores them in the rows, so the second scans nothing and must write the same audio byte for
    // byte.
    for (int burnNumber = 0; burnNumber < 2; ++burnNumber) {
        SCOPED_TRACE(burnNumber);
        burntest::RecordingDriver fresh(texts);
        fresh.setTransport(&transport);
        auto ctx = context();
        ctx.driver = &fresh;
        auto prepared = burn::burnNow(ctx);
        ASSERT_TRUE(prepared);
        // No observer is set here, and messages are pumped by hand until the session ends or 60
        // seconds pass.
        burn::BurnSession session(std::move(*prepared), {texts, *prompter, messages, &log, ejector});
        session.pressAction();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!session.ended() && std::chrono::steady_clock::now() < deadline)
            messages.dispatch([&](const base::Message& m) { session.handle(m); },
                              std::chrono::milliseconds(20));
        session.waitForWorkers();
        ASSERT_EQ(session.state(), BurnState::Succeeded);
        EXPECT_EQ(session.job().normalizeWorkDone > 0, burnNumber == 0);
        EXPECT_TRUE(tracks.item(0).peakKnown);
        EXPECT_TRUE(tracks.item(1).peakKnown);
        if (burnNumber == 0)
            firstAudio = fresh.record().audio;
        else
            EXPECT_TRUE(fresh.record().audio == firstAudio);
    }
}

TEST(EjectorThread, TriesEverySecondUntilTheTrayOpens)
{
    base::TextLookup texts;
    burntest::MediumTransport transport;
    burntest::RecordingDriver driver(texts);
    driver.setTransport(&transport);
    // Two ejects fail before one succeeds: three attempts with a pause between each, so two pauses
    // in all.
    transport.failEjects = 2;
    // The virtual pacer records each pause the ejector asks for, so the retry interval can be
    // checked exactly.
    auto pacer = std::make_shared<testsupport::VirtualPacer>();
    burn::Ejector ejector(pacer);
    auto writer = std::make_shared<base::ManualResetEvent>(false);
    ejector.start(driver, writer);
    EXPECT_FALSE(ejector.finished());
    EXPECT_EQ(transport.ejects, 0); // waits until the writer has let go of the driver
    writer->set();
    ASSERT_TRUE(ejector.waitFinished(std::chrono::seconds(5)));
    EXPECT_EQ(transport.ejects, 3);
    EXPECT_EQ(ejector.attempts(), 3);
    EXPECT_EQ(pacer->pauses, (std::vector<std::chrono::milliseconds>{burn::Ejector::kRetryInterval,
                                                                    burn::Ejector::kRetryInterval}));

    // Quitting ends a pending eject.
    transport.failEjects = 1000;
    // With no writer event and ejects that keep failing, quit must end the pending retries within
    // the 2-second limit.
    ejector.start(driver, nullptr);
    EXPECT_TRUE(ejector.quit(std::chrono::milliseconds(2000)));
    EXPECT_TRUE(ejector.finished());
}

} // namespace
