#pragma once
#include <cstddef>
#include <functional>
#include <optional>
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
// Posted by the offset search's worker: wParam tracks read, lParam tracks.
inline constexpr int kMsgOffsetSearchProgress = 1766;
// Posted by the offset search's worker as its result; payload: OffsetSearchView.
inline constexpr int kMsgOffsetSearchDone = 1767;

// What the Options sheet lists besides the settings.
struct OptionsLists {
    std::vector<std::string> recorders; // the writer table, "vendor product (h:t:l)"
    std::vector<std::string> readers;   // every CD device, for the import drive
    std::vector<std::string> speeds;    // the recorder driver's speed table
};

// The read offset search of the CD Reader page as the sheet shows it.
struct OffsetSearchView {
    bool running = false;
    std::size_t tracksRead = 0;
    std::size_t tracks = 0;    // 0 while the disc is looked up
    std::string text;          // what the search does, or its outcome
    std::optional<int> offset; // the offset found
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

    // Finds the read offset of the reader chosen on the sheet with the
    // AccurateRip database (the disc's record, then each track read once) on
    // a worker; false while a search already runs. onChange is called on
    // the window's thread at each step and at the end.
    bool startOffsetSearch(const Settings& chosen, std::function<void()> onChange);
    // Ends a running search at its next read; its end is still reported.
    void stopOffsetSearch();
    // The sheet closes: the search ends and reports to no one.
    void closeOffsetSearch();
    const OffsetSearchView& offsetSearch() const { return offsetSearch_; }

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
    OffsetSearchView offsetSearch_;
    std::function<void()> onOffsetChange_;
};

} // namespace app
