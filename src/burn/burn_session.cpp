/*
 * Drives the burn dialog, on the front end's thread, from the settings page to a result page.
 * Setters edit view_.parameters only while state_ is Idle. pressAction() checks the loudness
 * target, copies the parameters into the job, asks its questions and checks the sources and the
 * medium. start() then runs the normalisation thread, or goes straight to startWriting(), which
 * starts the decode and write threads. Workers report through the Services notifier, which the
 * front end drains into handle(); that moves the stage marks and progress and ends in succeed() or
 * fail(), while pressCancel() ends in Cancelled. Closing goes through the base class, which waits
 * for the workers first.
 */
#include "burn/burn_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <any>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "audio/audio_messages.h"
#include "base/progress.h"
#include "burn/burn_messages.h"
#include "burn/decode_dispatch_thread.h"
#include "burn/normalize_thread.h"
#include "burn/write_thread.h"
#include "driver/cdr_driver.h"
#include "driver/speed_table.h"
#include "disc/cd_audio.h"

namespace burn {

namespace {

constexpr const char* kMessageCaption = "Sonatrix";
constexpr const char* kDialogSection = "BurnNow_DIALOG";
// Nominal sizes of 74- and 80-minute discs at 176,400 bytes a second (74 × 60 × 176,400 =
// 783,216,000); 360,000 frames is 80 minutes at 75 frames a second.
constexpr std::uint64_t k74MinuteBytes = 783216000;
constexpr std::uint64_t k80MinuteBytes = 846720000;
constexpr std::int32_t k80MinuteFrames = 360000;

// How long pressAction() lets an earlier burn's eject go on before this burn uses the driver.
constexpr std::chrono::milliseconds kEjectGrace{3000};

// Indices into view_.stages and view_.stageLabels, in the order the progress page shows them; the
// verify stage comes after these four.
constexpr int kStageNormalize = 0;
constexpr int kStageTableOfContents = 1;
constexpr int kStageTrackData = 2;
constexpr int kStageClosing = 3;

std::string minutesAndSeconds(const base::TextLookup& texts, int textId, std::int64_t elapsedMs, std::int64_t estimatedMs)
{
    // Whole minutes, then the seconds left over, for each time: 125,000 ms elapsed gives 2 and 5.
    return texts.format(textId, static_cast<int>(elapsedMs / 60000), static_cast<int>(elapsedMs / 1000 % 60),
                        static_cast<int>(estimatedMs / 60000), static_cast<int>(estimatedMs / 1000 % 60));
}

// A number of the loudness table, with one decimal ("%+.1f" for gains).
std::string decibels(const char* format, double value)
{
    // snprintf cuts anything longer than 31 characters, so the result always ends within the
    // buffer.
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

LoudnessRow loudnessRow(int number, const audio::LoudnessMeasure& measure)
{
    return {std::to_string(number), decibels("%.1f", measure.integrated), decibels("%.1f", measure.truePeak), {}};
}

// The target field's text as a whole number of LUFS within the limits.
std::optional<int> loudnessTargetValue(std::string_view text)
{
    // Surrounding spaces are dropped first, so " -23 " parses as -23.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An empty text, a non-number, trailing characters such as "-23x" or a value outside the audio
    // limits all give no value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < audio::kMinLoudnessTarget || value > audio::kMaxLoudnessTarget)
        return std::nullopt;
    return value;
}

} // namespace

std::uint64_t nominalCapacityBytes(std::int32_t capacityFrames)
{
    // Any capacity below 80 minutes of frames is judged against the 74-minute size: 359,999 frames
    // gives 783,216,000 bytes, and 360,000 gives 846,720,000.
    return capacityFrames < k80MinuteFrames ? k74MinuteBytes : k80MinuteBytes;
}

std::vector<std::string> speedList(const std::string& driverName, const base::TextLookup& texts)
{
    std::vector<std::string> list;
    // A factor of 0 in the driver's table is shown as "Maximum"; any other factor, such as 8, is
    // shown as "8x".
    for (int factor : driver::speedTableFor(driverName))
        list.push_back(factor == 0 ? texts.text(kTextSpeedMaximum) : texts.format(kTextSpeedFactor, factor));
    return list;
}

std::string summaryText(const base::TextLookup& texts, std::size_t tracks, std::uint64_t totalBytes,
                        std::chrono::milliseconds elapsed)
{
    const auto ms = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
    // Sizes are shown as minutes and seconds of audio: 783,216,000 bytes is 74 minutes 0 seconds,
    // and 185,000 ms elapsed is 3 minutes 5 seconds; a negative elapsed counts as zero.
    return texts.format(kTextSummary, static_cast<int>(tracks), static_cast<int>(totalBytes / 10584000),
                        static_cast<int>((totalBytes / 176400) % 60), static_cast<int>(ms / 60000),
                        static_cast<int>((ms / 1000) % 60));
}

BurnSession::BurnSession(PreparedBurn burn, Services services)
    : ViewController(services.workerMessages, burn.job->stopEvent), job_(std::move(burn.job)), items_(std::move(burn.items)), cdTextCapable_(burn.cdTextCapable),
      stopPlayer_(std::move(burn.stopPlayer)), services_(services)
{
    initialiseView();
}

BurnSession::~BurnSession()
{
    // The threads use the job: stop them and wait before it goes.
    job_->stopEvent.set();
    // This is BurnSession's own waitForWorkers(), which also frees the block queue after the
    // joins.
    waitForWorkers();
}

void BurnSession::initialiseView()
{
    const BurnSettings& s = job_->settings;
    view_.page = BurnPage::Settings;
    view_.parameters.simulate = s.simulate;
    view_.parameters.normalize = s.normalize.normalize;
    view_.parameters.exactLength = s.exactLength;
    view_.parameters.speedIndex = s.speedIndex();
    // The CD-TEXT box is offered when the driver can write CD-TEXT or ForceCDText is on, and it
    // starts checked only when it is offered.
    view_.parameters.cdTextEnabled = cdTextCapable_ || s.forceCdText;
    view_.parameters.cdText = view_.parameters.cdTextEnabled && s.writeCdText;
    view_.parameters.verify = s.verify;
    // Verify cannot apply to a simulation, so its box starts disabled when the simulation box
    // starts checked.
    view_.parameters.verifyEnabled = !s.simulate;
    view_.parameters.normalizeMode = s.normalizeMode;
    // The target is kept as the field's raw text; it is parsed and checked only when the action
    // button is pressed.
    view_.parameters.loudnessTarget = std::to_string(s.loudnessTarget);
    view_.parameters.resampler = s.resampler;
    view_.stages.fill(StageMark::Waiting);
    view_.actionEnabled = true;
    view_.progressText = base::percentText(0);
    applyTexts();
}

void BurnSession::applyTexts()
{
    const base::TextLookup& texts = services_.texts;
    const std::string title = texts.lookup(kDialogSection, "Title");
    // A title from the dialog's text section overrides the built-in caption.
    view_.caption = title.empty() ? texts.text(kTextBurnDialogCaption) : title;
    // A simulation names itself in the caption once it runs.
    if (state_ != BurnState::Idle && job_->settings.simulate)
        view_.caption += " [" + texts.text(kTextSimulation) + "]";
    const std::string driverName = job_->driver ? job_->driver->name() : std::string();
    view_.speedList = speedList(driverName, texts);
    view_.normalizeModeList = {texts.text(kTextNormalizeByPeak), texts.text(kTextNormalizeByTrackLoudness),
                               texts.text(kTextNormalizeByAlbumLoudness)};
    view_.resamplerList = {texts.text(kTextResamplerLinear), texts.text(kTextResamplerSoxr)};
    view_.loudnessHeadings = {texts.text(kTextLoudnessTrack), texts.text(kTextLoudnessIntegrated),
                              texts.text(kTextLoudnessTruePeak), texts.text(kTextLoudnessGain)};
    // A refusal names the limits in the language of the moment.
    if (!view_.parameters.loudnessTargetRefusal.empty())
        view_.parameters.loudnessTargetRefusal =
            texts.format(kTextWholeNumberBetween, audio::kMinLoudnessTarget, audio::kMaxLoudnessTarget);
    // The table-of-contents stage is named after sending a cue sheet for the "MMC" driver. The
    // fifth label is filled only while a verify is part of the running burn.
    view_.stageLabels = {texts.text(kTextStageNormalizing),
                         texts.text(driverName == "MMC" ? kTextSendingCueSheet : kTextStageTableOfContents),
                         texts.text(kTextStageTrackData), texts.text(kTextStageClosing),
                         verifies() ? texts.format(kTextVerifyingTrack, verifyTrack_) : std::string()};
    view_.actionText = texts.text(kTextOk);
    // Once the burn has ended, the cancel button reads Close.
    view_.cancelText = texts.text(ended() ? kTextClose : kTextCancel);
    if (state_ == BurnState::Succeeded) {
        view_.summaryText = summaryText(texts, job_->tracks.size(), job_->totalBytes, elapsed_);
        view_.statusText = texts.text(job_->settings.simulate ? kTextSimulationPassed : kTextBurnedSuccessfully);
    }
}

void BurnSession::retranslate()
{
    applyTexts();
    changed();
}

void BurnSession::setObserver(BurnSessionObserver* observer)
{
    // The session keeps its own typed pointer for showLog(); the base class keeps the same
    // observer for view changes and closing.
    observer_ = observer;
    ViewController::setObserver(observer);
}

base::Answer BurnSession::ask(int textId, base::Buttons buttons, base::Icon icon)
{
    return services_.prompter.ask(services_.texts.text(textId), kMessageCaption, buttons, icon);
}

void BurnSession::setSimulate(bool simulate)
{
    // Each setter does nothing once a burn has started, so the settings a worker reads cannot
    // change under it.
    if (state_ != BurnState::Idle)
        return;
    view_.parameters.simulate = simulate;
    // Turning simulation on disables the verify box but keeps its value, which applySettingsPage()
    // stores for the next burn.
    view_.parameters.verifyEnabled = !simulate;
    changed();
}

void BurnSession::setVerify(bool verify)
{
    if (state_ != BurnState::Idle)
        return;
    view_.parameters.verify = verify;
    changed();
}

bool BurnSession::verifies() const
{
    // True only while a real burn with verify on is running or has ended.
    return state_ != BurnState::Idle && job_->settings.verify && !job_->settings.simulate;
}

void BurnSession::setSpeedIndex(int index)
{
    // An index outside the speed list built for this driver is ignored.
    if (state_ != BurnState::Idle || index < 0 || index >= static_cast<int>(view_.speedList.size()))
        return;
    view_.parameters.speedIndex = index;
    changed();
}

void BurnSession::setNormalize(bool normalize)
{
    if (state_ != BurnState::Idle)
        return;
    view_.parameters.normalize = normalize;
    changed();
}

void BurnSession::setExactLength(bool exact)
{
    if (state_ != BurnState::Idle)
        return;
    view_.parameters.exactLength = exact;
    changed();
}

void BurnSession::setNormalizeMode(audio::NormalizeMode mode)
{
    if (state_ != BurnState::Idle)
        return;
    view_.parameters.normalizeMode = mode;
    changed();
}

void BurnSession::setLoudnessTarget(std::string text)
{
    if (state_ != BurnState::Idle)
        return;
    view_.parameters.loudnessTarget = std::move(text);
    changed();
}

void BurnSession::setResampler(audio::ResamplerKind kind)
{
    if (state_ != BurnState::Idle)
        return;
    view_.parameters.resampler = kind;
    changed();
}

bool BurnSession::checkLoudnessTarget()
{
    BurnParameters& p = view_.parameters;
    // Any earlier refusal is cleared first, so a target that has since been corrected shows no
    // refusal.
    p.loudnessTargetRefusal.clear();
    // The target is checked only when the chosen mode uses it; otherwise any text passes.
    if (!p.loudnessTargetUsed() || loudnessTargetValue(p.loudnessTarget))
        return true;
    p.loudnessTargetRefusal =
        services_.texts.format(kTextWholeNumberBetween, audio::kMinLoudnessTarget, audio::kMaxLoudnessTarget);
    return false;
}

void BurnSession::setCdText(bool cdText)
{
    // The CD-TEXT box cannot be checked while it is not offered.
    if (state_ != BurnState::Idle || !view_.parameters.cdTextEnabled)
        return;
    view_.parameters.cdText = cdText;
    changed();
}

bool BurnSession::applySettingsPage()
{
    BurnSettings& s = job_->settings;
    s.normalize.normalize = view_.parameters.normalize;
    s.simulate = view_.parameters.simulate;
    s.burnSpeed = view_.parameters.speedIndex;
    // The box keeps its value for the next burn; a simulation ignores it.
    s.verify = view_.parameters.verify;
    s.exactLength = view_.parameters.exactLength;
    s.normalizeMode = view_.parameters.normalizeMode;
    s.resampler = view_.parameters.resampler;
    if (view_.parameters.loudnessTargetUsed())
        s.loudnessTarget = loudnessTargetValue(view_.parameters.loudnessTarget).value_or(s.loudnessTarget);
    // Track lengths are computed again because the exact-length box may have changed since the job
    // was built; this keeps totalBytes and the scan work in step for the capacity check.
    for (std::size_t i = 0; i < items_.size() && i < job_->tracks.size(); ++i)
        if (items_[i])
            job_->setTrackBytes(i, trackByteLength(*items_[i], s.exactLength));
    // A box the page offers is honoured, also when it is offered only
    // because "ForceCDText" is on.
    s.writeCdText = view_.parameters.cdTextEnabled && view_.parameters.cdText;
    // The driver gets the speed and simulation flag directly, as it reads its own settings.
    if (job_->driver) {
        job_->driver->settings.burnSpeed = s.speedIndex();
        job_->driver->settings.simulate = s.simulate;
    }
    return true;
}

void BurnSession::pressAction()
{
    // In Failed or Succeeded the button closes the dialog as not accepted. Normalizing, Writing
    // and Cancelled ignore it, and only Idle goes on to start a burn.
    switch (state_) {
    case BurnState::Idle:
        break;
    case BurnState::Failed:
    case BurnState::Succeeded:
        close(false);
        return;
    default:
        return;
    }
    // A target outside its limits is refused next to its field; nothing starts.
    const bool wasRefused = !view_.parameters.loudnessTargetRefusal.empty();
    if (!checkLoudnessTarget()) {
        changed();
        return;
    }
    if (wasRefused)
        changed();
    applySettingsPage();
    // Declining the simulation question leaves the dialog on the settings page, with the settings
    // already stored in the job.
    if (job_->settings.simulate && ask(kTextSimulationQuestion, base::Buttons::YesNo, base::Icon::Question) !=
                                       base::Answer::Yes)
        return;
    if (!job_->driver) {
        ask(kTextNoInternalDriver, base::Buttons::Ok, base::Icon::Error);
        return;
    }
    // The driver serves one thread at a time: give the eject after an
    // earlier burn the moment it needs to open the tray.
    if (!services_.ejector.finished())
        services_.ejector.waitFinished(kEjectGrace);
    // Each of these checks asks its own question or shows its own error before returning false.
    if (!checkSources() || !checkMedium())
        return;
    start();
}

bool BurnSession::checkSources()
{
    for (const BurnJobTrack& track : job_->tracks) {
        // Each source is opened once to prove it can be read; the first one that cannot be opened
        // is named and stops the burn.
        const int fd = ::open(track.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            services_.prompter.ask(services_.texts.format(audio::kTextCantOpenFileLine, track.path.c_str()),
                                   kMessageCaption, base::Buttons::Ok, base::Icon::Error);
            return false;
        }
        ::close(fd);
    }
    return true;
}

bool BurnSession::checkMedium()
{
    driver::CDRDriver& driver = *job_->driver;
    // Loops only while the user picks Retry; every other path returns.
    for (;;) {
        // A disc just loaded is given the time to spin up before the user is asked.
        if (driver.TestUnitReadyWhenSpunUp(&job_->stopEvent) == driver::kUnitNotReady) {
            if (ask(kTextNotReady, base::Buttons::RetryCancel, base::Icon::Warning) == base::Answer::Retry)
                continue;
            return false;
        }
        int blank = 0;
        std::int32_t capacity = 0;
        if (!driver.ReadDiscStatus(blank, capacity)) {
            ask(kTextDiscInfoError, base::Buttons::Ok, base::Icon::Error);
            return false;
        }
        if (!blank) {
            // The tray call comes before the question, so the user can swap the disc before
            // picking Retry.
            driver.LoadUnload(true);
            if (ask(kTextInsertBlank, base::Buttons::RetryCancel, base::Icon::Warning) == base::Answer::Retry)
                continue;
            return false;
        }
        return checkCapacity(capacity);
    }
}

bool BurnSession::checkCapacity(std::int32_t capacityFrames)
{
    const std::uint64_t total = job_->totalBytes;
    // A negative capacity counts as zero, so any job is then too large.
    const std::uint64_t discBytes = static_cast<std::uint64_t>(std::max<std::int32_t>(capacityFrames, 0)) * disc::kFrameBytes;
    if (total > discBytes) {
        ask(kTextDiscTooSmall, base::Buttons::Ok, base::Icon::Error);
        return false;
    }
    // A job that fits the disc but exceeds its nominal size needs a Yes. For example, 800,000,000
    // bytes on a disc reporting 340,000 frames (799,680,000 bytes at 2,352 a frame) is refused
    // outright, while on a 74-minute figure with more frames it is asked about.
    if (total > nominalCapacityBytes(capacityFrames))
        return ask(kTextOverBurn, base::Buttons::YesNo, base::Icon::Question) == base::Answer::Yes;
    return true;
}

void BurnSession::start()
{
    // The burn starts now: the mini player gives up the audio path and the
    // processor (message 1251).
    if (stopPlayer_)
        stopPlayer_();
    // applyTexts() runs after the state change, so a simulation's caption gains its marker.
    view_.page = BurnPage::Progress;
    state_ = BurnState::Normalizing;
    applyTexts();
    view_.actionEnabled = false;
    // From here on, workers report to the session's notifier instead of the job's silent fallback.
    job_->notify = &services_.workerMessages;
    startTime_ = services_.now();
    mark(kStageNormalize, StageMark::Active);
    setProgress(0, base::percentText(0));
    // Without normalisation, writing starts at once, through the same path used after
    // kMsgNormalizeDone.
    if (!job_->settings.normalize.normalize) {
        startWriting();
        return;
    }
    BurnJob* job = job_.get();
    // The thread gets a raw pointer; the job outlives it because the destructor joins every worker
    // before job_ is destroyed.
    workers_.start([job] { NormalizeThread(*job); });
    changed();
}

void BurnSession::startWriting()
{
    mark(kStageNormalize, StageMark::Done);
    mark(kStageTableOfContents, StageMark::Active);
    showLoudnessGains();
    setProgress(0, base::percentText(0));
    // The scan's results stay with the rows, so that the next burn of the
    // same layout does not scan again. A track no scan measured keeps its
    // peak unknown.
    for (std::size_t i = 0; i < items_.size() && i < job_->tracks.size(); ++i) {
        const BurnJobTrack& track = job_->tracks[i];
        // A measured loudness goes back to the row even when the track's peak stays unknown.
        if (items_[i] && track.loudness)
            items_[i]->loudness = track.loudness;
        if (!items_[i] || !track.peakKnown)
            continue;
        items_[i]->peak = track.peak;
        items_[i]->peakKnown = true;
        items_[i]->leaveUnscaled = track.leaveUnscaled;
    }
    BurnJob* job = job_.get();
    // A fresh unset event marks that the writer now holds the driver; an eject given the earlier
    // event is not affected by the replacement.
    job->writerFinished = std::make_shared<base::ManualResetEvent>(false);
    // The decode and write threads share the job's block queue and stop event.
    workers_.start([job] { DecodeDispatchThread(*job); });
    workers_.start([job] { WriteThread(*job); });
    state_ = BurnState::Writing;
    changed();
}

void BurnSession::showLoudness(const TrackLoudness& measured)
{
    const std::string number = std::to_string(measured.number);
    // A second measure of the same track number replaces its row instead of adding one; the gain
    // column stays empty until showLoudnessGains().
    const auto same = [&](const LoudnessRow& row) { return row.track == number; };
    const LoudnessRow row = loudnessRow(measured.number, measured.measure);
    if (auto found = std::find_if(view_.loudness.begin(), view_.loudness.end(), same); found != view_.loudness.end())
        *found = row;
    else
        view_.loudness.push_back(row);
    changed();
}

// The pre-pass has ended: every track's measure and gain, from the job.
void BurnSession::showLoudnessGains()
{
    const BurnSettings& s = job_->settings;
    // Peak normalisation, or none at all, leaves the loudness table as it is.
    if (!s.normalize.normalize || s.normalizeMode == audio::NormalizeMode::Peak)
        return;
    // The table is rebuilt from the job in track order, numbered by position from 1; tracks with
    // no measurement are skipped.
    view_.loudness.clear();
    for (std::size_t i = 0; i < job_->tracks.size(); ++i) {
        const BurnJobTrack& track = job_->tracks[i];
        if (!track.loudness)
            continue;
        LoudnessRow row = loudnessRow(static_cast<int>(i + 1), *track.loudness);
        if (track.loudnessGainDb)
            row.gain = decibels("%+.1f", *track.loudnessGainDb);
        view_.loudness.push_back(std::move(row));
    }
}

void BurnSession::startEject()
{
    // The ejector gets the writerFinished event, so an eject can wait until the write thread has
    // let go of the driver.
    if (job_->driver)
        services_.ejector.start(*job_->driver, job_->writerFinished);
}

void BurnSession::fail(const std::string& text)
{
    // Only the first failure switches pages; later ones, often consequences of the first, go to
    // the log only.
    if (state_ == BurnState::Failed) {
        // The burn has already failed; a later report only goes to the log.
        if (services_.log)
            base::postLog(*services_.log, text, base::LogKind::Error);
        return;
    }
    const BurnState was = state_;
    view_.page = BurnPage::Error;
    view_.errorText = text;
    if (services_.log)
        base::postLog(*services_.log, text, base::LogKind::Error);
    if (observer_)
        observer_->showLog();
    job_->queue.FreeBlockQueue();
    // An eject follows only when writing had started; a failure during normalisation leaves the
    // tray alone.
    if (was == BurnState::Writing)
        startEject();
    state_ = BurnState::Failed;
    applyTexts();
    changed();
}

void BurnSession::succeed()
{
    mark(kStageClosing, StageMark::Done);
    if (verifying_)
        mark(kStageVerify, StageMark::Done);
    view_.page = BurnPage::Success;
    // Elapsed time runs from start(), so it includes normalisation and any verify.
    elapsed_ = std::chrono::duration_cast<std::chrono::milliseconds>(services_.now() - startTime_);
    state_ = BurnState::Succeeded;
    applyTexts();
    changed();
}

void BurnSession::pressCancel()
{
    // A succeeded burn closes as accepted, while idle and ended states close as not accepted; only
    // a running burn goes on to cancel.
    switch (state_) {
    case BurnState::Idle:
    case BurnState::Failed:
    case BurnState::Cancelled:
        close(false);
        return;
    case BurnState::Succeeded:
        close(true);
        return;
    case BurnState::Normalizing:
    case BurnState::Writing:
        break;
    }
    const BurnState was = state_;
    // The stop event reaches every thread of the burn. The workers end on their own, and a later
    // close waits for them through the base class.
    job_->stopEvent.set();
    job_->queue.FreeBlockQueue();
    view_.page = BurnPage::Cancelled;
    if (verifying_)
        view_.cancelledText = services_.texts.text(kTextVerifyCancelled);
    if (was == BurnState::Writing)
        startEject();
    state_ = BurnState::Cancelled;
    if (services_.log)
        base::postLog(*services_.log, services_.texts.text(kTextCancelledPage), base::LogKind::Information);
    applyTexts();
    changed();
}

void BurnSession::requestClose()
{
    // Only a real write in progress asks first; a simulation, a verify or an idle dialog cancels
    // or closes without the question.
    const bool writingDisc = state_ == BurnState::Writing && !job_->settings.simulate && !verifying_;
    if (writingDisc && ask(kTextStopWriting, base::Buttons::YesNo, base::Icon::Warning) != base::Answer::Yes)
        return;
    pressCancel();
}

void BurnSession::mark(int stage, StageMark mark)
{
    view_.stages[static_cast<std::size_t>(stage)] = mark;
}

void BurnSession::setProgress(int percent, std::string text)
{
    view_.progressPercent = percent;
    view_.progressText = std::move(text);
}

void BurnSession::showProgress(std::int64_t value, std::int64_t total)
{
    // perMille gives tenths of a percent: 437 sets the bar to 43 and passes 437 on to percentText.
    const int p = base::perMille(value, total);
    setProgress(p / 10, base::percentText(p));
    changed();
}

void BurnSession::handle(const base::Message& message)
{
    // Worker-ended messages are taken first; the base class completes a close that was waiting for
    // them.
    if (handleWorkerEnded(message)) {
        // A producer may have queued one more block after the queue was freed.
        if (!workersRunning() && ended())
            job_->queue.FreeBlockQueue();
        return;
    }
    // Writing is read before the switch, because kMsgNormalizeDone and kMsgBurnFailed change the
    // state inside it.
    const bool writing = state_ == BurnState::Writing;
    switch (message.id) {
    case base::kMsgLogLine:
        if (services_.log)
            services_.log->post(message);
        return;
    // Progress and loudness messages arriving after the pre-pass has ended or been cancelled are
    // dropped.
    case audio::kMsgNormalizeProgress:
        if (state_ == BurnState::Normalizing)
            showProgress(message.wParam, message.lParam);
        return;
    case kMsgTrackLoudness:
        // The pointer form of any_cast gives null when the payload is of another type, so such a
        // message is ignored.
        if (const auto* measured = std::any_cast<TrackLoudness>(&message.payload);
            measured && state_ == BurnState::Normalizing)
            showLoudness(*measured);
        return;
    case kMsgNormalizeDone:
        if (state_ == BurnState::Normalizing)
            startWriting();
        return;
    case audio::kMsgBurnFailed:
        // Failures count in every state except Idle and Succeeded.
        if (state_ != BurnState::Idle && state_ != BurnState::Succeeded)
            fail(message.text);
        return;
    default:
        break;
    }
    // The remaining messages only matter while writing; in other states they are ignored.
    if (!writing)
        return;
    switch (message.id) {
    case kMsgAudioWriting:
        mark(kStageTableOfContents, StageMark::Done);
        mark(kStageTrackData, StageMark::Active);
        setProgress(0, base::percentText(0));
        changed();
        break;
    case driver::kMsgLeadInProgress:
    case kMsgTrackProgress:
    case driver::kMsgLeadOutProgress:
        showProgress(message.wParam, message.lParam);
        break;
    case kMsgTrackDataDone:
        setProgress(0, "0%");
        mark(kStageTrackData, StageMark::Done);
        mark(kStageClosing, StageMark::Active);
        changed();
        break;
    case driver::kMsgFlushingCache:
        setProgress(100, services_.texts.text(kTextFlushingCache));
        changed();
        break;
    case driver::kMsgPleaseWait:
        setProgress(0, services_.texts.text(kTextPleaseWait));
        changed();
        break;
    case kMsgBurnSucceeded:
        succeed();
        break;
    case kMsgVerifyTrack:
        verifyTrack(static_cast<int>(message.wParam));
        break;
    case kMsgVerifyProgress:
        if (verifying_)
            showVerifyProgress(message.wParam, message.lParam);
        break;
    case kMsgVerified:
        view_.verifyText = message.text;
        break;
    default:
        break;
    }
}

void BurnSession::verifyTrack(int number)
{
    // The first verify message closes the closing stage, opens the verify stage and starts the
    // timer that verify estimates use.
    if (!verifying_) {
        verifying_ = true;
        verifyStart_ = services_.now();
        mark(kStageClosing, StageMark::Done);
        mark(kStageVerify, StageMark::Active);
        setProgress(0, base::percentText(0));
    }
    verifyTrack_ = number;
    view_.stageLabels[kStageVerify] = services_.texts.format(kTextVerifyingTrack, verifyTrack_);
    changed();
}

void BurnSession::showVerifyProgress(std::int64_t value, std::int64_t total)
{
    const int p = base::perMille(value, total);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(services_.now() - verifyStart_).count();
    // Estimated total time scales elapsed time by progress: 30,000 ms at 250 per mille gives
    // 120,000 ms; before any progress the estimate is 0.
    const std::int64_t estimated = p > 0 ? elapsed * 1000 / p : 0;
    view_.timeText = minutesAndSeconds(services_.texts, kTextVerifyTimes, elapsed, estimated);
    showProgress(value, total);
}

bool BurnSession::ended() const
{
    return state_ == BurnState::Failed || state_ == BurnState::Succeeded || state_ == BurnState::Cancelled;
}

void BurnSession::waitForWorkers()
{
    // Joining first means no producer can queue a block after the queue is freed.
    ViewController::waitForWorkers();
    job_->queue.FreeBlockQueue();
}

} // namespace burn
