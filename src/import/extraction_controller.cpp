/*
 * Runs the extraction dialog as a state machine that moves from Idle to Running and then to
 * Finished, Failed or Cancelled. start() settles which tracks to write and under which names, then
 * launches one ExtractThread that shares the stop_ event. The worker's messages come back through
 * handle(), which updates the fields the view is built from and closes the window on finish or
 * error. updateTexts() rebuilds every view string from those fields, so each change is followed by
 * updateTexts() and changed().
 */
#include "import/extraction_controller.h"

#include <algorithm>
#include <cstdio>

#include "import/extract_thread.h"
#include "import/import_messages.h"
#include "import/rip_files.h"
#include "import/track_file_names.h"

namespace cdimport {

namespace {

constexpr const char* kSection = "EXTRACT_DIALOG";

std::string minutesAndSeconds(const base::TextLookup& texts, int textId, std::int64_t milliseconds)
{
    // For example, 125000 ms gives 2 minutes (125000 / 60000) and 5 seconds (125 % 60).
    return texts.format(textId, static_cast<int>(milliseconds / 60000), static_cast<int>(milliseconds / 1000 % 60));
}

} // namespace

ExtractionController::ExtractionController(ExtractJob job, Services services)
    : ViewController(services.workerMessages, stop_), job_(std::move(job)), services_(std::move(services))
{
    updateTexts();
}

ExtractionController::~ExtractionController()
{
    // The stop event is set before waiting so that a running worker sees the cancel before its
    // next read and ends early, instead of the wait lasting for the rest of the rip.
    stop_.set();
    waitForWorkers();
}

void ExtractionController::start()
{
    if (state_ != State::Idle)
        return;
    if (!settleExistingFiles())
        return;
    // An empty job, including one where every track was skipped, finishes at once as accepted and
    // never starts a worker.
    if (job_.tracks.empty()) {
        state_ = State::Finished;
        changed();
        close(true);
        return;
    }
    state_ = State::Running;
    ExtractThread::Services services{services_.texts, services_.workerMessages, services_.mainWindow, services_.log,
                                     services_.clock};
    // The worker refers to job_ and stop_ by reference, so they stay valid only because the
    // destructor waits for the worker.
    workers_.start([this, services] { ExtractThread(job_, services, stop_).run(); });
    changed();
}

bool ExtractionController::settleExistingFiles()
{
    const std::filesystem::path folder = discFolder(job_.tempDir, job_.discId);
    TrackFileNamer namer(job_.replaceString, services_.texts);
    std::set<std::string> taken;
    std::vector<ExtractTrack> kept;
    for (ExtractTrack& track : job_.tracks) {
        std::string name = withExtension(namer.fileName(track.title, track.rowIndex + 1), job_.extension());
        std::error_code ignored;
        if (std::filesystem::exists(folder / name, ignored)) {
            ExistingFile rule = job_.existingFiles;
            // Yes maps to Overwrite and No to KeepBoth; Cancel or any other answer skips this
            // track.
            if (rule == ExistingFile::Ask) {
                const base::Answer answer =
                    services_.prompter.ask(services_.texts.format(kTextFileExists, (folder / name).c_str()),
                                           view_.caption, base::Buttons::YesNoCancel, base::Icon::Question);
                rule = answer == base::Answer::Yes ? ExistingFile::Overwrite
                    : answer == base::Answer::No   ? ExistingFile::KeepBoth
                                                   : ExistingFile::Skip;
            }
            // A refusal ends the whole start, so no worker runs for any track.
            if (rule == ExistingFile::Refuse) {
                failBeforeStart(services_.texts.format(kTextFileExistsRefused, (folder / name).c_str()));
                return false;
            }
            if (rule == ExistingFile::Skip)
                continue;
            if (rule == ExistingFile::KeepBoth)
                name = freeName(folder, name, taken);
        }
        // This catches duplicates within one job. If two tracks are both titled "Intro", the
        // second is given a free name even though no file exists yet.
        if (taken.count(name) != 0) // a name another track of this job was given to keep both
            name = freeName(folder, name, taken);
        taken.insert(name);
        track.fileName = name;
        kept.push_back(std::move(track));
    }
    // Skipped tracks drop out here, so the worker only sees tracks that have a settled fileName.
    job_.tracks = std::move(kept);
    return true;
}

void ExtractionController::failBeforeStart(const std::string& text)
{
    state_ = State::Failed;
    error_ = text;
    changed();
    close(false);
    services_.prompter.ask(error_, view_.caption, base::Buttons::Ok, base::Icon::Error);
}

void ExtractionController::pressCancel()
{
    // Only a running rip becomes Cancelled. The window closes as accepted only when the rip had
    // already finished.
    if (state_ == State::Running)
        state_ = State::Cancelled;
    view_.cancelEnabled = false;
    close(state_ == State::Finished);
}

void ExtractionController::handle(const base::Message& message)
{
    // Once the state is no longer Running, later worker messages are ignored, apart from the
    // worker-ended notice that handleWorkerEnded consumes.
    if (handleWorkerEnded(message) || state_ != State::Running)
        return;
    switch (message.id) {
    case kMsgExtractWaitingForDrive:
        waitingForDrive_ = true;
        break;
    case kMsgExtractTrackStarted:
        waitingForDrive_ = false;
        title_ = message.text;
        currentRow_ = static_cast<int>(message.lParam);
        break;
    case kMsgExtractProgress:
        // wParam is clamped to 1000 so the bar and the percentage never exceed 100.
        view_.perMille = static_cast<int>(std::min<std::int64_t>(message.wParam, 1000));
        elapsed_ = message.lParam;
        break;
    case kMsgRipVerified:
        // The summary is stored without redrawing, and callers read it through verification().
        if (const auto* summary = std::any_cast<RipSummary>(&message.payload))
            verification_ = *summary;
        return;
    case kMsgExtractFinished:
        state_ = State::Finished;
        updateTexts();
        changed();
        close(true);
        return;
    case kMsgExtractError:
        state_ = State::Failed;
        error_ = message.text;
        changed();
        close(false);
        services_.prompter.ask(error_, view_.caption, base::Buttons::Ok, base::Icon::Error);
        return;
    default:
        return;
    }
    updateTexts();
    changed();
}

void ExtractionController::retranslate()
{
    updateTexts();
    changed();
}

void ExtractionController::updateTexts()
{
    const base::TextLookup& texts = services_.texts;
    view_.caption = texts.controlText(kSection, "Title");
    view_.currentTrack = title_.empty() ? std::string() : texts.format(kTextCurrentTrack, title_.c_str());
    if (waitingForDrive_)
        view_.currentTrack = texts.text(kTextWaitingForDrive);
    view_.barPercent = view_.perMille / 10;
    char percent[16];
    // For example, perMille 457 gives "45.7%".
    std::snprintf(percent, sizeof percent, "%d.%d%%", view_.perMille / 10, view_.perMille % 10);
    view_.percentText = percent;
    view_.elapsedText = minutesAndSeconds(texts, kTextTimeElapsed, elapsed_);
    view_.estimatedText.clear();
    if (view_.perMille > 0)
        view_.estimatedText = minutesAndSeconds(texts, kTextTimeEstimated, elapsed_ * 1000 / view_.perMille);
    // Cancel stays enabled while Idle, so the dialog can be dismissed before the worker starts.
    view_.cancelEnabled = state_ == State::Running || state_ == State::Idle;
}

} // namespace cdimport
