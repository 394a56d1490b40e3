#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "base/view_controller.h"
#include "layout/search_request.h"
#include "layout/track_list_model.h"

namespace layout {

class AddFlow;

// What the search pane shows besides the search list.
struct SearchView {
    std::string folder;           // the folder pane's folder: what a search searches
    bool searching = false;       // the busy cursor and "Stop Search"
    bool listing = false;         // a folder listing is running
    std::string searchButtonText; // "Search Now!" or "Stop Search"
};

// The search pane's rules: the folder listing, the folder search and the
// search list they fill. The listing and the search run on worker threads
// and hand their candidates over in sent messages (1253, in batches), so each
// waits until its rows exist; the search ends with message 1245. The front end
// drains its notifier into handle() on its own thread, which never waits for
// a worker: a listing or search that is replaced is only told to stop, and
// candidates it still sends are dropped. The search list's checked rows go
// to the layout through the add flow, as requests of the search.
//
// The notifier must release a waiting send (QtNotifier::shutdown,
// MessageQueue::close) before the controller goes; the controller then stops
// its workers and waits for them.
class SearchController final : public base::ViewController<SearchView> {
public:
    // adds: where the search list's rows go; null when there is no layout
    // (the command line).
    SearchController(const base::TextLookup& texts, base::Notifier& workerMessages, base::Prompter& prompter,
                     AddFlow* adds);
    ~SearchController() override;

    // The search list: candidates with estimated lengths, unchecked.
    TrackListModel& results() { return results_; }
    const TrackListModel& results() const { return results_; }
    // Measures a checked candidate's exact length on a worker thread; the
    // row shows "~" until then, and "File Error!" when it cannot be measured.
    void setLengthMeasurer(TrackListModel::ExactLengthMeasurer measurer);

    // The setting "ListFile": whether choosing a folder lists its MP3 files.
    void setListFiles(bool on) { listFiles_ = on; }

    // A folder chosen in the folder pane (empty: a place that is no folder).
    // With "ListFile" on, a running listing stops, the search list's pending
    // adds are dropped, and the folder's unchecked results give way to a
    // listing of the folder.
    void folderSelected(std::string folder);
    // "Search Now!" and Enter: searches the pane's folder for the text.
    // Without a folder shows message 267 and returns false.
    bool searchNow(const std::string& text, SearchScope scope);
    // "Stop Search".
    void stopSearch();
    // "Clear Search Result": the unchecked rows go, checked rows stay.
    void clearResults();
    // "Add the File to the Right Track List": every checked row is queued for
    // the layout and unchecked.
    void addChecked();
    // "Add all Files To the Right Track List": every row, checked or not.
    void addAll();
    // Files dragged from the search list into the track list.
    void addPaths(const std::vector<std::string>& paths);

    // Files found by the current (or last) search.
    std::size_t found() const { return found_; }
    // Recomputes the view's texts from the current language.
    void retranslate();
    // A worker's message, on the front end's thread.
    void handle(const base::Message& message);

private:
    // One listing or search: its number (carried by its messages) and its
    // own stop flag, so that replacing it never waits for it.
    struct Run {
        std::int64_t id = 0;
        std::shared_ptr<std::atomic<bool>> stopped;
        void stop() const
        {
            if (stopped)
                stopped->store(true);
        }
    };

    Run newRun();
    void stopListing();
    void dropPendingAdds();
    void setSearching(bool searching);
    void finishSearch(std::size_t found);
    void applyTexts();
    void measureLength(const std::string& path);

    const base::TextLookup& texts_;
    base::Notifier& workerMessages_;
    base::Prompter& prompter_;
    AddFlow* adds_;
    base::ManualResetEvent stop_;
    TrackListModel results_;
    TrackListModel::ExactLengthMeasurer measurer_;
    bool listFiles_ = true;
    std::int64_t lastRunId_ = 0;
    Run listing_;
    std::int64_t listingThread_ = 0;
    Run search_;
    std::size_t found_ = 0;
};

} // namespace layout
