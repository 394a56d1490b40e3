#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "base/view_controller.h"
#include "base/pacer.h"
#include "import/extract_job.h"
#include "import/extract_thread.h"

namespace cdimport {

// What the "Extracting Audio Track" dialog shows.
struct ExtractionView {
    std::string caption;
    std::string currentTrack;  // message 221 with the title of the track being read
    int perMille = 0;          // of all blocks
    int barPercent = 0;        // the progress bar, 0 … 100
    std::string percentText;   // "%d.%d%%"
    std::string elapsedText;   // message 226
    std::string estimatedText; // message 227, once something was read
    bool cancelEnabled = true;
};

// The rules of the "Extracting Audio Track" dialog over the extraction
// worker (ExtractThread). The worker's messages (1240, 1242, 1241, 1243)
// reach handle() on the front end's thread. All tracks done: the window
// closes as accepted. A failure: it closes and the error is shown with the
// error icon. Cancel (also Escape, the close box, Ctrl-C): the worker stops
// before its next read run and the window closes once it has ended.
class ExtractionController final : public base::ViewController<ExtractionView> {
public:
    enum class State { Idle, Running, Finished, Failed, Cancelled };

    struct Services {
        const base::TextLookup& texts;
        base::Prompter& prompter;
        base::Notifier& workerMessages;       // drained into handle() by the front end
        base::Notifier* mainWindow = nullptr; // receives the finished files (1239)
        base::Notifier* log = nullptr;        // the log window
        std::shared_ptr<base::Pacer> clock = base::makeSystemPacer();
    };

    ExtractionController(ExtractJob job, Services services);
    // Stops a running worker and waits for it.
    ~ExtractionController() override;

    // Settles the tracks whose files exist (asks Overwrite / Keep both /
    // Skip, or follows the job's rule; a refusal ends as a failure), then
    // starts the worker (once).
    void start();
    void pressCancel();
    void handle(const base::Message& message);
    // The texts again after a language switch.
    void retranslate();

    State state() const { return state_; }
    const ExtractJob& job() const { return job_; }
    const std::string& errorText() const { return error_; }
    // The row index of the track being read; −1 before the first.
    int currentRow() const { return currentRow_; }
    std::int64_t elapsedMilliseconds() const { return elapsed_; }
    // The AccurateRip outcome, once the worker reported it.
    const std::optional<RipSummary>& verification() const { return verification_; }

private:
    void updateTexts();
    // Names every track's file and settles those that exist; false when the
    // job refuses to replace one (the failure is shown).
    bool settleExistingFiles();
    void failBeforeStart(const std::string& text);

    ExtractJob job_;
    Services services_;
    base::ManualResetEvent stop_;
    State state_ = State::Idle;
    std::string title_;
    int currentRow_ = -1;
    bool waitingForDrive_ = false;
    std::int64_t elapsed_ = 0;
    std::string error_;
    std::optional<RipSummary> verification_;
};

} // namespace cdimport
