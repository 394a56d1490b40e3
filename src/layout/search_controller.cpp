/*
 * Runs the search pane's folder listing and folder search on worker threads and feeds their
 * candidates into the results model. Each run gets a rising id and its own stop flag from newRun.
 * Workers post batches tagged with that id, and handle() drops any batch whose id matches neither
 * the current listing nor the current search, so replacing a run only sets its flag. Checked rows
 * go to AddFlow as requests of the search, and exact lengths are measured by separate workers that
 * post their results back to handle().
 */
#include "layout/search_controller.h"

#include <any>
#include <utility>

#include "layout/add_flow.h"
#include "layout/candidate_batches.h"
#include "layout/folder_search.h"
#include "layout/layout_messages.h"

namespace layout {

namespace {

// Runs a listing or search worker with its candidates handed over in batches
// and its stop asked for between files.
template <typename Work>
std::size_t runWithBatches(base::Notifier& messages, std::int64_t runId, const std::atomic<bool>& runStopped,
                           const base::ManualResetEvent& allStopped, Work work)
{
    CandidateBatches batches(messages, runId);
    // Each time the worker asks whether to stop, a due batch is sent first, so the batches go out
    // at the pace of the worker's stop checks.
    const StopRequested stop = [&] {
        batches.sendIfDue();
        // Either this run's own flag or the controller-wide event stops the worker.
        return runStopped.load() || allStopped.isSet();
    };
    const std::size_t found = work(stop, [&](TrackItem item) { batches.add(std::move(item)); });
    // Flushes the rest even after a stop, so every candidate found reaches the front end, which
    // drops those of replaced runs by id.
    batches.sendAll();
    return found;
}

} // namespace

SearchController::SearchController(const base::TextLookup& texts, base::Notifier& workerMessages,
                                   base::Prompter& prompter, AddFlow* adds)
    : ViewController(workerMessages, stop_), texts_(texts), workerMessages_(workerMessages), prompter_(prompter),
      adds_(adds), results_(texts)
{
    // Sets the button text before the first view is shown.
    applyTexts();
}

SearchController::~SearchController()
{
    // Flags both runs, then sets the event that stops every other worker (length measurements
    // included), then waits; a worker blocked in a send can only return once the notifier has
    // released it.
    listing_.stop();
    search_.stop();
    stop_.set();
    waitForWorkers();
}

SearchController::Run SearchController::newRun()
{
    // Ids start at 1 and only rise, so 0 never names a live run, and handle() relies on that to
    // ignore batches tagged 0. The flag is shared so the worker keeps it after the Run is
    // replaced.
    return {++lastRunId_, std::make_shared<std::atomic<bool>>(false)};
}

void SearchController::applyTexts()
{
    // The button text follows view_.searching, so each change of that flag has to call this.
    view_.searchButtonText = texts_.text(view_.searching ? kTextStopSearch : kTextSearchNow);
}

void SearchController::retranslate()
{
    applyTexts();
    changed();
}

void SearchController::stopListing()
{
    listing_.stop();
    // Forgets the run without waiting for it; with listingThread_ cleared, that worker's later end
    // message no longer matches.
    listing_ = {};
    listingThread_ = 0;
    view_.listing = false;
}

void SearchController::dropPendingAdds()
{
    if (adds_)
        adds_->discard(AddOrigin::Search);
}

void SearchController::setSearching(bool searching)
{
    view_.searching = searching;
    applyTexts();
}

void SearchController::folderSelected(std::string folder)
{
    view_.folder = std::move(folder);
    // With ListFile off, only the folder is recorded and the results stay as they are.
    if (listFiles_) {
        stopListing();
        dropPendingAdds();
        if (!view_.folder.empty()) {
            // Checked rows survive a new listing; only unchecked ones are replaced.
            results_.removeUncheckedRows();
            listing_ = newRun();
            view_.listing = true;
            base::Notifier& messages = workerMessages_;
            const base::ManualResetEvent& all = stop_;
            const base::TextLookup& texts = texts_;
            // The folder and the Run are captured by value, so the worker never reads view_ or
            // listing_. The references stay valid because the destructor waits for every worker.
            listingThread_ = workers_.start([folder = view_.folder, run = listing_, &messages, &all, &texts] {
                runWithBatches(messages, run.id, *run.stopped, all,
                               [&](const StopRequested& stop, const CandidateSink& sink) {
                                   FolderListThread(folder, texts, stop, sink);
                                   // A listing reports no count; only a search posts
                                   // kMsgSearchFinished.
                                   return std::size_t{0};
                               });
            });
        }
    }
    changed();
}

bool SearchController::searchNow(const std::string& text, SearchScope scope)
{
    // A search replaces any listing and clears unchecked rows even when it then fails for lack of
    // a folder.
    stopListing();
    dropPendingAdds();
    results_.removeUncheckedRows();
    if (view_.folder.empty()) {
        changed();
        prompter_.ask(texts_.text(kTextNoSearchFolder), {}, base::Buttons::Ok, base::Icon::Information);
        return false;
    }
    // The previous search is only flagged; its late batches and finish message carry the old id
    // and are ignored.
    search_.stop();
    search_ = newRun();
    found_ = 0;
    setSearching(true);
    base::Notifier& messages = workerMessages_;
    const base::ManualResetEvent& all = stop_;
    const base::TextLookup& texts = texts_;
    workers_.start([request = SearchRequest{view_.folder, text, scope}, run = search_, &messages, &all, &texts] {
        const std::size_t found = runWithBatches(
            messages, run.id, *run.stopped, all,
            [&](const StopRequested& stop, const CandidateSink& sink) { return FolderSearchThread(request, texts, stop, sink); });
        base::Message finished;
        finished.id = kMsgSearchFinished;
        // The count goes in wParam and the run id in lParam, which is where handle() reads them.
        finished.wParam = static_cast<std::int64_t>(found);
        finished.lParam = run.id;
        messages.post(std::move(finished));
    });
    changed();
    return true;
}

void SearchController::stopSearch()
{
    // The search still reports how much it found (message 1245).
    search_.stop();
    // The button goes back to "Search Now!" at once, before the worker has actually stopped.
    setSearching(false);
    changed();
}

void SearchController::finishSearch(std::size_t found)
{
    found_ = found;
    search_.stop();
    setSearching(false);
    changed();
    // The "nothing found" box appears only for zero, so a search that found anything ends without
    // a message.
    if (found == 0)
        prompter_.ask(texts_.text(kTextNoMp3Found), {}, base::Buttons::Ok, base::Icon::Information);
}

void SearchController::clearResults()
{
    stopListing();
    dropPendingAdds();
    results_.removeUncheckedRows();
    changed();
}

void SearchController::addChecked()
{
    const std::vector<std::size_t> rows = results_.checkedRows();
    std::vector<std::string> paths;
    paths.reserve(rows.size());
    for (const std::size_t row : rows)
        paths.push_back(results_.item(row).path);
    addPaths(paths);
    // Rows are unchecked only after their paths are queued, so the next clear removes them.
    for (const std::size_t row : rows)
        results_.setChecked(row, false);
}

void SearchController::addAll()
{
    std::vector<std::string> paths;
    paths.reserve(results_.rowCount());
    for (std::size_t row = 0; row < results_.rowCount(); ++row)
        paths.push_back(results_.item(row).path);
    addPaths(paths);
    // Unlike addChecked, this clears the selection and leaves check marks as they are.
    results_.selectNone();
}

void SearchController::addPaths(const std::vector<std::string>& paths)
{
    // A null adds_ (the command line) or an empty list does nothing.
    if (adds_ && !paths.empty())
        adds_->add(paths, AddOrigin::Search);
}

void SearchController::setLengthMeasurer(TrackListModel::ExactLengthMeasurer measurer)
{
    measurer_ = std::move(measurer);
    // The requester captures this; that holds because results_ is a member and cannot outlive the
    // controller.
    results_.setLengthRequester([this](const std::string& path) { measureLength(path); });
}

void SearchController::measureLength(const std::string& path)
{
    base::Notifier& messages = workerMessages_;
    // The measurer is copied into the worker, so a later setLengthMeasurer does not change a
    // measurement already running; without a measurer the worker posts an empty result.
    workers_.start([measurer = measurer_, path, &messages] {
        base::Message measured;
        measured.id = kMsgLengthMeasured;
        measured.text = path;
        measured.payload = measurer ? measurer(path) : std::nullopt;
        messages.post(std::move(measured));
    });
}

void SearchController::handle(const base::Message& message)
{
    // This is checked before handleWorkerEnded, which may consume the message and return. Matching
    // the listing's thread marks the listing over when it ends on its own.
    if (message.id == base::kMsgWorkerEnded && listingThread_ != 0 && message.wParam == listingThread_) {
        listing_ = {};
        listingThread_ = 0;
        view_.listing = false;
        changed();
    }
    if (handleWorkerEnded(message))
        return;
    switch (message.id) {
    case kMsgSearchCandidate:
        // A cleared listing has id 0, so the first test keeps untagged batches from matching it.
        if (message.lParam != 0 && (message.lParam == listing_.id || message.lParam == search_.id))
            if (const auto* items = std::any_cast<std::vector<TrackItem>>(&message.payload))
                for (const TrackItem& item : *items)
                    results_.insertRow(item);
        break;
    case kMsgSearchFinished:
        if (message.lParam == search_.id)
            finishSearch(static_cast<std::size_t>(message.wParam));
        break;
    case kMsgLengthMeasured:
        // A false answer from lengthMeasured shows the "File Error!" box for that file.
        if (!results_.lengthMeasured(message.text, std::any_cast<std::optional<std::uint32_t>>(message.payload)))
            prompter_.ask(texts_.text(kTextFileError), {}, base::Buttons::Ok, base::Icon::Error);
        break;
    default:
        break;
    }
}

} // namespace layout
