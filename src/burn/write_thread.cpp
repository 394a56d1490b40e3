#include "burn/write_thread.h"

#include <algorithm>
#include <array>

#include "base/progress.h"
#include "audio/pcm_block.h"
#include "burn/burn_job.h"
#include "burn/burn_messages.h"
#include "burn/verify_stage.h"
#include "device/scsi_transport.h"
#include "driver/cdr_driver.h"
#include "disc/cd_audio.h"

namespace burn {

namespace {

constexpr std::chrono::milliseconds kEmptyQueuePoll{50};

void post(base::Notifier& notify, int id, std::int64_t wParam = 0, std::int64_t lParam = 0)
{
    base::Message m;
    m.id = id;
    m.wParam = wParam;
    m.lParam = lParam;
    notify.post(std::move(m));
}

// Keeps the recorder's device open while the thread writes and lets it go
// when the thread ends, however it ends.
class DeviceHold {
public:
    explicit DeviceHold(device::ScsiTransport* transport) : transport_(transport)
    {
        if (transport_)
            transport_->holdDevice();
    }
    ~DeviceHold()
    {
        if (transport_)
            transport_->releaseDevice();
    }
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;

private:
    device::ScsiTransport* transport_;
};

// Tells whoever waits for the driver that this thread has let go of it.
class FinishedSignal {
public:
    explicit FinishedSignal(std::shared_ptr<base::ManualResetEvent> event) : event_(std::move(event)) {}
    ~FinishedSignal()
    {
        if (event_)
            event_->set();
    }
    FinishedSignal(const FinishedSignal&) = delete;
    FinishedSignal& operator=(const FinishedSignal&) = delete;

private:
    std::shared_ptr<base::ManualResetEvent> event_;
};

class TrackWriter {
public:
    TrackWriter(BurnJob& job, driver::CDRDriver& driver) : job_(job), driver_(driver)
    {
        totalFrames_ = job.totalFrames();
        startTrack(0);
    }

    // Writes what a data block holds of the current track. False on a
    // failed write (reported unless the burn was stopped).
    bool writeBlock(const audio::PcmBlock& block)
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.samples.data());
        for (std::uint32_t unit = 0; unit < 3 && written_ < frames_; ++unit) {
            const std::int32_t count = std::min(static_cast<std::int32_t>(driver::kBlocksPerWrite), frames_ - written_);
            if (!write(bytes + unit * kWriteUnitBytes, count))
                return false;
        }
        return true;
    }

    // Fills the rest of the current track with silence and moves to the next.
    bool finishTrack()
    {
        while (written_ < frames_) {
            const std::int32_t count = std::min(static_cast<std::int32_t>(driver::kBlocksPerWrite), frames_ - written_);
            if (!write(silence_.data(), count))
                return false;
        }
        startTrack(track_ + 1);
        return true;
    }

private:
    void startTrack(std::size_t index)
    {
        track_ = index;
        frames_ = index < job_.tracks.size() ? job_.tracks[index].frames() : 0;
        written_ = 0;
    }

    bool write(const std::uint8_t* data, std::int32_t frames)
    {
        const std::size_t bytes = static_cast<std::size_t>(frames) * disc::kFrameBytes;
        if (!driver_.WriteData(job_.writeAddress, data, bytes, job_.stopEvent)) {
            // A write refused because the burn was stopped is no write error:
            // whoever stopped it has reported why (or the user cancelled).
            if (!job_.stopEvent.isSet()) {
                job_.stopEvent.set();
                base::Message m;
                m.id = audio::kMsgBurnFailed;
                m.text = job_.texts.text(driver::kTextWriteDataError);
                job_.notifier().post(std::move(m));
            }
            return false;
        }
        job_.writeAddress += frames;
        written_ += frames;
        framesWritten_ += frames;
        ++writes_;
        if (writes_ % 10 == 0)
            base::postProgress(job_.notifier(), kMsgTrackProgress, framesWritten_, totalFrames_);
        return true;
    }

    BurnJob& job_;
    driver::CDRDriver& driver_;
    std::array<std::uint8_t, kWriteUnitBytes> silence_{};
    std::int64_t totalFrames_ = 0;
    std::size_t track_ = 0;
    std::int32_t frames_ = 0;
    std::int32_t written_ = 0;
    std::int64_t framesWritten_ = 0;
    std::int64_t writes_ = 0;
};

// A driver step that failed: reported with the driver's text unless the
// burn was stopped, and the burn stops. A step that leaves no text (the
// session-at-once writer gives none for a refused cue sheet) is reported
// with the step's own message, so that the error page never stays empty.
void driverStepFailed(BurnJob& job, std::string errorText, int fallbackTextId)
{
    if (job.stopEvent.isSet())
        return;
    job.stopEvent.set();
    base::Message m;
    m.id = audio::kMsgBurnFailed;
    m.text = errorText.empty() ? job.texts.text(fallbackTextId) : std::move(errorText);
    job.notifier().post(std::move(m));
}

bool verifies(const BurnJob& job)
{
    return job.settings.verify && !job.settings.simulate;
}

void log(BurnJob& job, int textId)
{
    base::postLog(job.notifier(), job.texts.text(textId), base::LogKind::Information);
}

} // namespace

std::string cutText(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void storeLayout(const BurnJob& job, driver::CDRDriver& driver)
{
    driver.flags = {};
    driver.layout = {};
    driver.flags.simulate = job.settings.simulate ? 1 : 0;
    driver.flags.burnProof = job.settings.burnProof ? 1 : 0;
    driver.flags.checkBufferCapacity = job.settings.checkBufferCapacity ? 1 : 0;
    driver.flags.writeCdText = job.settings.writeCdText ? 1 : 0;
    const std::size_t count = std::min<std::size_t>(job.tracks.size(), driver::kMaxTracks);
    driver.layout.trackCount = static_cast<int>(count);
    for (std::size_t i = 0; i < count; ++i) {
        const BurnJobTrack& track = job.tracks[i];
        driver.layout.trackLengths[i] = track.frames();
        driver.layout.trackPregaps[i] = track.segment ? 0 : disc::kPregapFrames;
        driver.layout.trackOwnPregaps[i] = track.ownPregap;
        driver.layout.trackIsrcs[i] = track.isrc;
        driver.layout.trackSongwriters[i] = cutText(track.songwriter, driver::kMaxTextLength);
        driver.layout.trackTitles[i] = cutText(track.title, driver::kMaxTextLength);
        driver.layout.trackPerformers[i] = cutText(track.performer, driver::kMaxTextLength);
    }
    driver.layout.albumTitle = cutText(job.albumTitle, driver::kMaxTextLength);
    driver.layout.albumPerformer = cutText(job.albumPerformer, driver::kMaxTextLength);
    driver.layout.albumSongwriter = cutText(job.albumSongwriter, driver::kMaxTextLength);
    driver.layout.catalog = job.catalog;
    driver.settings.burnSpeed = job.settings.speedIndex();
    driver.settings.simulate = job.settings.simulate;
    // The disc is read back before the tray opens.
    driver.flags.keepLoaded = verifies(job) ? 1 : 0;
}

void WriteThread(BurnJob& job)
{
    FinishedSignal finished(job.writerFinished);
    if (!job.driver)
        return;
    driver::CDRDriver& driver = *job.driver;
    base::Notifier& notify = job.notifier();
    storeLayout(job, driver);
    log(job, job.settings.simulate ? kTextSimulationStarted : kTextBurningStarted);
    DeviceHold hold(job.device);

    std::string errorText;
    if (!driver.GetSessionInfo(notify, errorText, job.stopEvent))
        return driverStepFailed(job, errorText, driver::kTextSessionInfoError);
    if (!driver.StartDAO(notify, errorText, job.stopEvent))
        return driverStepFailed(job, errorText, driver::kTextSetCueSheetError);
    job.writeAddress = driver.startAddress;
    const std::int32_t firstLba = driver.startAddress;
    post(notify, kMsgAudioWriting);

    TrackWriter writer(job, driver);
    for (;;) {
        if (job.stopEvent.isSet())
            return;
        std::unique_ptr<audio::PcmBlock> block = job.queue.takeHead();
        if (!block) {
            job.queue.waitForBlock(kEmptyQueuePoll);
            continue;
        }
        if (block->kind == audio::BLOCK_STREAM_END)
            break;
        if (!writer.writeBlock(*block))
            return;
        if (block->kind == audio::BLOCK_TRACK_END && !writer.finishTrack())
            return;
    }

    driver.endAddress = job.writeAddress;
    base::postProgress(notify, kMsgTrackProgress, 1, 1);
    post(notify, kMsgTrackDataDone);
    if (!driver.FinishDAO(notify, errorText, job.stopEvent))
        return driverStepFailed(job, errorText, driver::kTextLeadOutError);
    log(job, job.settings.simulate ? kTextSimulationCompleted : kTextBurningCompleted);
    post(notify, driver::kMsgLeadOutProgress, 1000, 1);
    if (verifies(job)) {
        // On failure or cancel the session ejects, as after a failed write.
        if (verifyDisc(job, driver, firstLba, job.writeAddress) != VerifyResult::Verified)
            return;
        driver.LoadUnload(true);
    }
    post(notify, kMsgBurnSucceeded);
}

} // namespace burn
