#pragma once
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "app/recorder_session.h"
#include "app/settings.h"
#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/text_lookup.h"
#include "base/worker_threads.h"

namespace app {

// Posted by the reader probe's worker; payload: std::vector<std::string>, the readers.
inline constexpr int kMsgReaderProbeDone = 1763;

// What the Options sheet lists besides the settings.
struct OptionsLists {
    std::vector<std::string> recorders; // the writer table, "vendor product (h:t:l)"
    std::vector<std::string> readers;   // every CD device, for the import drive
    std::vector<std::string> speeds;    // the recorder driver's speed table
};

// The rules of Preference ▸ Options...: the lists the sheet offers — the
// readers are found by opening every CD device, which a worker thread does
// while the window stays responsive —, the recorder policy when the sheet's
// OK is pressed, and the save of the settings, whose failure is reported.
// Lives on the window's thread; the probe's messages come back through
// workerMessages and are handed to handle().
class OptionsFlow {
public:
    OptionsFlow(Settings& settings, const AppPaths& paths, RecorderSession& recorder, const base::TextLookup& texts,
                base::Notifier& workerMessages);
    // Waits for a probe still running.
    ~OptionsFlow();
    OptionsFlow(const OptionsFlow&) = delete;
    OptionsFlow& operator=(const OptionsFlow&) = delete;

    // Starts listing the readers; false while a probe already runs.
    bool startProbe();
    // True from startProbe until the probe's message has been handled.
    bool probing() const { return probing_; }
    // Takes the probe's messages; false for any other message.
    bool handle(const base::Message& message);
    // The sheet's lists, once the probe has ended.
    const OptionsLists& lists() const { return lists_; }

    // The sheet's OK with the values chosen (opened: the settings when the
    // sheet opened). Runs the recorder policy, which may correct "recorder"
    // and "driver" in chosen.
    struct Outcome {
        bool closeSheet = true; // false: the recorder is still busy, the sheet stays open
        std::string saveError;  // the settings could not be written (message 4000)
    };
    Outcome apply(Settings& chosen, const Settings& opened);

private:
    Settings& settings_;
    const AppPaths& paths_;
    RecorderSession& recorder_;
    const base::TextLookup& texts_;
    base::Notifier& messages_;
    base::ManualResetEvent stop_;
    base::WorkerThreads workers_;
    OptionsLists lists_;
    bool probing_ = false;
};

} // namespace app
