#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/notifier.h"
#include "base/prompter.h"
#include "base/view_controller.h"
#include "base/text_lookup.h"
#include "burn/burn_job.h"
#include "burn/burn_now.h"
#include "burn/ejector.h"
#include "burn/normalize_thread.h"

namespace burn {

// The burn dialog's states.
enum class BurnState { Idle = 0, Normalizing = 1, Writing = 2, Failed = 3, Succeeded = 4, Cancelled = 5 };

enum class BurnPage { Settings, Progress, Error, Success, Cancelled };
enum class StageMark { Waiting, Active, Done };

// The four stages of every burn, and the verify when it follows.
inline constexpr int kStageCount = 5;
inline constexpr int kStageVerify = 4;

// The settings page's controls.
struct BurnParameters {
    bool simulate = false;
    int speedIndex = 0;      // into speedList
    bool normalize = true;
    bool exactLength = false;  // "Exact track lengths (gapless)"
    bool cdText = false;
    bool cdTextEnabled = false;
    bool verify = false;
    bool verifyEnabled = true;  // a simulation writes nothing to read back
    audio::NormalizeMode normalizeMode = audio::NormalizeMode::Peak;  // "Normalize by"
    std::string loudnessTarget;         // the target field's text, LUFS
    std::string loudnessTargetRefusal;  // why OK refused that text; empty when it did not
    audio::ResamplerKind resampler = audio::ResamplerKind::Linear;

    // The target field counts (and is enabled) only when loudness normalises.
    bool loudnessTargetUsed() const { return normalize && normalizeMode != audio::NormalizeMode::Peak; }
};

// One track's row of the progress page's loudness table, as shown.
struct LoudnessRow {
    std::string track;
    std::string integrated;  // LUFS
    std::string truePeak;    // dBTP
    std::string gain;        // dB; empty until the pre-pass has chosen it
};

// Everything the burn dialog shows; the dialog renders it as it is.
struct BurnDialogView {
    std::string caption;
    BurnPage page = BurnPage::Settings;
    BurnParameters parameters;
    std::vector<std::string> speedList;
    std::vector<std::string> normalizeModeList;  // by NormalizeMode
    std::vector<std::string> resamplerList;      // by ResamplerKind
    // The loudness pre-pass's measures and gains (empty when normalising by
    // peaks), under their column headings.
    std::array<std::string, 4> loudnessHeadings;
    std::vector<LoudnessRow> loudness;
    std::array<std::string, kStageCount> stageLabels; // the verify's is empty when there is none
    std::array<StageMark, kStageCount> stages{};
    int progressPercent = 0;      // the bar, 0 … 100
    std::string progressText;     // "12.5%", or a status text
    std::string timeText;         // while verifying: the elapsed and the estimated time
    std::string errorText;        // error page
    std::string summaryText;      // success page: message 164
    std::string statusText;       // success page: message 172 or 173
    std::string verifyText;       // success page: the verify's outcome, when it ran
    std::string cancelledText;    // cancelled page: why the disc is not verified, when it is so
    std::string actionText;
    std::string cancelText;
    bool actionEnabled = true;
};

class BurnSessionObserver : public base::ViewObserver<BurnDialogView> {
public:
    // Bring the log window into view (after a failure).
    virtual void showLog() {}
};

// The burn dialog's rules, without the dialog: the settings page, the
// medium and capacity checks, the normalisation pre-pass and the burn
// threads, their progress stage by stage, and the three outcomes with the
// eject after a failed or cancelled write. It lives on the dialog's thread:
// workers post their messages to services.workerMessages, and whoever owns
// that notifier hands them to handle() on this thread.
class BurnSession final : public base::ViewController<BurnDialogView> {
public:
    struct Services {
        const base::TextLookup& texts;
        base::Prompter& prompter;
        base::Notifier& workerMessages; // the burn threads report here
        base::Notifier* log = nullptr;  // the log window, when it exists
        Ejector& ejector;
        // The clock of the success page's elapsed time.
        std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    };

    BurnSession(PreparedBurn burn, Services services);
    // Stops the burn threads if they still run and waits for them.
    ~BurnSession() override;

    void setObserver(BurnSessionObserver* observer);
    BurnState state() const { return state_; }
    const BurnJob& job() const { return *job_; }
    // The settings as the settings page applied them (for the caller to keep).
    const BurnSettings& settings() const { return job_->settings; }

    // Recomputes every text of the view from the current language.
    void retranslate();

    // The settings page.
    void setSimulate(bool simulate);
    void setSpeedIndex(int index);
    void setNormalize(bool normalize);
    void setExactLength(bool exact);
    void setCdText(bool cdText);
    void setVerify(bool verify);
    void setNormalizeMode(audio::NormalizeMode mode);
    // The target field's text; OK checks it (-30 … -5) when loudness normalises.
    void setLoudnessTarget(std::string text);
    void setResampler(audio::ResamplerKind kind);

    // The dialog's two buttons.
    void pressAction();
    void pressCancel();
    // Escape or the close box: while a disc is really being written it asks
    // first (No is the default), otherwise it acts as Cancel.
    void requestClose();
    // A worker message, on the dialog's thread.
    void handle(const base::Message& message);

    // True once the burn has ended (failed, succeeded or cancelled).
    bool ended() const;
    // Waits for the burn threads, then frees a block a producer may have
    // queued after the queue was freed.
    void waitForWorkers();

private:
    void initialiseView();
    void applyTexts();
    bool applySettingsPage();
    // The target field's value when it counts; false (and its refusal in
    // the view) when it is not a whole number within the limits.
    bool checkLoudnessTarget();
    void showLoudness(const TrackLoudness& measured);
    void showLoudnessGains();
    bool checkMedium();
    bool checkCapacity(std::int32_t capacityFrames);
    void start();
    void startWriting();
    void fail(const std::string& text);
    void succeed();
    void showProgress(std::int64_t value, std::int64_t total);
    void setProgress(int percent, std::string text);
    void mark(int stage, StageMark mark);
    base::Answer ask(int textId, base::Buttons buttons, base::Icon icon);
    // Every checked source opens before the recorder is touched; false (the
    // vanished file named with message 119) when one does not.
    bool checkSources();
    void startEject();
    // The burn reads the disc back after writing it.
    bool verifies() const;
    void verifyTrack(int number);
    void showVerifyProgress(std::int64_t value, std::int64_t total);

    std::unique_ptr<BurnJob> job_;
    std::vector<layout::TrackItem*> items_;
    bool cdTextCapable_ = false;
    std::function<void()> stopPlayer_;
    Services services_;
    BurnSessionObserver* observer_ = nullptr;
    BurnState state_ = BurnState::Idle;
    std::chrono::steady_clock::time_point startTime_;
    std::chrono::milliseconds elapsed_{0};
    bool verifying_ = false;
    int verifyTrack_ = 1;
    std::chrono::steady_clock::time_point verifyStart_;
};

// The nominal capacity of a disc of this many frames: 74 minutes below
// 360,000 frames, else 80 minutes, in bytes.
std::uint64_t nominalCapacityBytes(std::int32_t capacityFrames);

// The speed list of a driver: "%dx" per factor, the maximum by name.
std::vector<std::string> speedList(const std::string& driverName, const base::TextLookup& texts);

// The success page's summary (message 164).
std::string summaryText(const base::TextLookup& texts, std::size_t tracks, std::uint64_t totalBytes,
                        std::chrono::milliseconds elapsed);

} // namespace burn
