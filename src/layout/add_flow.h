#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/notifier.h"
#include "layout/add_queue.h"
#include "layout/add_request.h"
#include "layout/add_thread.h"
#include "layout/track_list_model.h"

namespace layout {

// What the window does for the add flow: the busy cursor, and the log window
// after a batch in which a file could not be added.
class AddFlowObserver {
public:
    virtual ~AddFlowObserver() = default;
    virtual void busyChanged(bool busy) = 0;
    virtual void showLog() = 0;
};

// How files reach the layout: every source (the file dialog, dropped files,
// a layout file, the search list, an extraction) queues requests here; the
// add thread inspects them and this flow, on the window's thread, inserts
// the rows, re-queues extracted files as checked, and tells the observer
// when the add thread is busy and when a batch had failures. Log lines of
// failed files go to the window's notifier like every log line.
class AddFlow {
public:
    // windowMessages: the window's notifier, whose messages the window hands
    // to handle() on its own thread.
    AddFlow(TrackListModel& tracks, base::Notifier& windowMessages, AddThread::Inspector inspector);
    ~AddFlow();
    AddFlow(const AddFlow&) = delete;
    AddFlow& operator=(const AddFlow&) = delete;

    void setObserver(AddFlowObserver* observer) { observer_ = observer; }

    // Queues the files in order, checked.
    void add(const std::vector<std::string>& paths, AddOrigin origin);
    void add(AddRequest request);
    // Drops the waiting requests of one origin.
    void discard(AddOrigin origin) { queue_.discard(origin); }
    std::size_t waiting() const { return queue_.count(); }
    bool busy() const { return busy_; }

    // Takes the add thread's and the extraction's messages (1234, 1239,
    // 1700, 1701); false for any other message.
    bool handle(base::Message& message);

private:
    void setBusy(bool busy);

    TrackListModel& tracks_;
    AddQueue queue_;
    AddFlowObserver* observer_ = nullptr;
    bool busy_ = false;
    // Last: the thread uses the queue and is stopped first.
    std::unique_ptr<AddThread> thread_;
};

} // namespace layout
