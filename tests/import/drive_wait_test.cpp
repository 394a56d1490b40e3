// The host waits for a reader that spins its disc up: before an import reads
// the table of contents and before an extraction's first read, bounded and
// cancellable, telling the front end "waiting for the drive".
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "base/manual_reset_event.h"
#include "base/recording_notifier.h"
#include "base/text_lookup.h"
#include "import/drive_ready_wait.h"
#include "import/extract_thread.h"
#include "import/import_controller.h"
#include "import/import_messages.h"
#include "base/message_queue.h"
#include "base/prompter.h"
#include "reader_rig.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// One virtual time for the drive's spin-up and the host's pauses: it moves
// only when the host pauses.
class VirtualTime final : public base::Pacer {
public:
    std::chrono::milliseconds now() const override { return std::chrono::milliseconds(elapsedMs_.load()); }
    // pause counts every call. When stop is already set it returns true without moving time;
    // otherwise it adds the interval. On the cancelAfterPauses-th call it sets the cancel event,
    // so the waiter sees the cancel on its next check.
    bool pause(std::chrono::milliseconds interval, const base::ManualResetEvent* stop) override
    {
        ++pauses;
        if (stop && stop->isSet())
            return true;
        elapsedMs_ += interval.count();
        if (cancelAfterPauses > 0 && pauses == cancelAfterPauses && cancel)
            cancel->set();
        return false;
    }
    std::chrono::milliseconds elapsedMs() const { return now(); }
    void advance(std::chrono::milliseconds interval) { elapsedMs_ += interval.count(); }

    // The same time as the drive reads it.
    class DriveSide final : public vdrive::DriveClock {
    public:
        // DriveSide holds the VirtualTime by reference, so the VirtualTime must outlive it. Its
        // sleepFor does nothing, so the drive never moves the time itself.
        explicit DriveSide(const VirtualTime& time) : time_(time) {}
        TimePoint now() const override { return TimePoint(time_.now()); }
        void sleepFor(Duration) override {}

    private:
        const VirtualTime& time_;
    };

    int pauses = 0;
    int cancelAfterPauses = 0;
    base::ManualResetEvent* cancel = nullptr;

private:
    std::atomic<long long> elapsedMs_{0};
};

// A virtual drive whose spin-up takes spinUpMs of the shared virtual time, with tracks at blocks 0
// and 50 and the lead-out at 100. Members are built in declaration order, so dir and time exist
// before rig uses them.
struct SpinningReader {
    explicit SpinningReader(int spinUpMs)
        : time(std::make_shared<VirtualTime>()), rig(dir.path(), {0, 50}, 100, environmentWith(time), spinUpMs)
    {
    }
    static vdrive::DriveEnvironment environmentWith(const std::shared_ptr<VirtualTime>& time)
    {
        vdrive::DriveEnvironment environment;
        environment.clock = std::make_shared<VirtualTime::DriveSide>(*time);
        return environment;
    }
    testsupport::TempDir dir;
    std::shared_ptr<VirtualTime> time;
    importtest::ReaderRig rig;
};

// The cases bracket the limit. With no spin-up the drive is Ready and the front end is never told
// of a wait. At 3 s and 59 s it is Ready after at least that much virtual time, with one waiting
// notice. At 61 s the wait times out, overshooting the limit by at most one poll interval.
TEST(DriveWait, TheHostWaitsUntilTheDriveHasSpunUp)
{
    struct Case {
        int spinUpMs;
        cdimport::DriveWait outcome;
        bool toldWaiting;
    };
    const Case cases[] = {
        {0, cdimport::DriveWait::Ready, false},
        {3000, cdimport::DriveWait::Ready, true},
        {59000, cdimport::DriveWait::Ready, true},
        {61000, cdimport::DriveWait::TimedOut, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spinUpMs);
        SpinningReader f(c.spinUpMs);
        int told = 0;
        auto outcome = cdimport::waitForDrive(f.rig.transport(), *f.time, nullptr, [&] { ++told; });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(told, c.toldWaiting ? 1 : 0);
        if (c.outcome == cdimport::DriveWait::Ready)
            EXPECT_GE(f.time->elapsedMs().count(), c.spinUpMs);
        else
            EXPECT_LE(f.time->elapsedMs(), cdimport::kDriveReadyLimit + cdimport::kDriveReadyPoll);
    }
}

// A cancel set during the third pause ends the wait as Cancelled, well before the 10 s spin-up is
// over. With the medium removed the wait reports NotReady at once, without a single pause.
TEST(DriveWait, ACancelEndsTheWaitAndAnEmptyDriveIsNotWaitedFor)
{
    SpinningReader f(10000);
    base::ManualResetEvent cancel;
    f.time->cancel = &cancel;
    f.time->cancelAfterPauses = 3;
    EXPECT_EQ(cdimport::waitForDrive(f.rig.transport(), *f.time, &cancel), cdimport::DriveWait::Cancelled);
    EXPECT_LT(f.time->elapsedMs().count(), 10000);

    SpinningReader empty(10000);
    empty.rig.drive().removeMedium();
    EXPECT_EQ(cdimport::waitForDrive(empty.rig.transport(), *empty.time, nullptr), cdimport::DriveWait::NotReady);
    EXPECT_EQ(empty.time->pauses, 0);
}

// The extraction thread waits before its first read. Its first progress message is the waiting
// one, the log says so, and by the end the virtual time has passed the 2.5 s spin-up.
TEST(DriveWait, AnExtractionWaitsBeforeItsFirstReadAndSaysSo)
{
    SpinningReader f(2500);
    cdimport::ExtractJob job;
    job.transport = &f.rig.transport();
    job.tempDir = (f.dir.path() / "out").string() + "/";
    job.discId = 0x1234;
    job.tracks.push_back({0, 0, 50, "One", "Artist", "Album"});
    base::TextLookup texts;
    base::RecordingNotifier progress;
    base::RecordingNotifier log;
    base::ManualResetEvent cancel;
    cdimport::ExtractThread thread(job, {texts, progress, nullptr, &log, f.time}, cancel);
    EXPECT_EQ(thread.run(), 0);
    ASSERT_FALSE(progress.messages().empty());
    EXPECT_EQ(progress.messages().front().id, cdimport::kMsgExtractWaitingForDrive);
    EXPECT_EQ(progress.messages().back().id, cdimport::kMsgExtractFinished);
    ASSERT_FALSE(log.messages().empty());
    EXPECT_EQ(log.messages().front().text, "waiting for the drive");
    EXPECT_GE(f.time->elapsedMs().count(), 2500);
}

// Records every status the import view shows, and declines every match choice.
class StatusLog final : public base::ViewObserver<cdimport::ImportView>, public cdimport::MatchChooser {
public:
    void viewChanged(const cdimport::ImportView& view) override { statuses.push_back(view.status); }
    void closeView(bool) override {}
    std::optional<std::size_t> choose(const cdimport::MatchChoice&) override { return std::nullopt; }
    std::vector<std::string> statuses;
};

// The import dialog's drive job waits for the reader on its worker, saying
// so, and reads the disc once it is ready; a reader still spinning at the
// limit is named.
TEST(DriveWait, TheImportDialogReadsTheDiscOnceTheDriveHasSpunUp)
{
    // At 3 s the drive spins up within the limit and the two-track disc is read. At 65 s it is
    // still spinning at the limit, so no table is read and the status names the 60-second limit.
    for (int spinUpMs : {3000, 65000}) {
        SCOPED_TRACE(spinUpMs);
        SpinningReader f(spinUpMs);
        base::TextLookup texts;
        base::ScriptedPrompter prompter;
        base::MessageQueue messages;
        // The request spacing, the controller and the drive all share f.time, so a pause anywhere
        // moves the drive's clock too.
        cdimport::RequestSpacing spacing{f.time};
        StatusLog log;
        cdimport::ImportSettings settings;
        settings.cdPlayerDatabase = f.dir.path() / "Cdplayer.ini";
        cdimport::ImportController controller(
            settings, {texts, prompter, messages, log, spacing,
                       [&](int, base::Prompter&) -> std::unique_ptr<device::ScsiTransport> {
                           return f.rig.makeTransport();
                       },
                       f.time});
        controller.setObserver(&log);
        controller.open();
        cdimport::waitForDriveJob(controller, messages);
        EXPECT_NE(std::find(log.statuses.begin(), log.statuses.end(), "waiting for the drive"), log.statuses.end());
        if (spinUpMs < 60000) {
            ASSERT_TRUE(controller.toc().has_value());
            EXPECT_EQ(controller.view().rows.size(), 2u);
            EXPECT_GE(f.time->elapsedMs().count(), spinUpMs);
        } else {
            EXPECT_FALSE(controller.toc().has_value());
            EXPECT_EQ(controller.view().status.find("The drive did not become ready within 60 seconds"), 0u)
                << controller.view().status;
        }
    }
}

} // namespace
