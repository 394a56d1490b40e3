#pragma once
#include <functional>
#include <thread>

#include "base/notifier.h"
#include "base/text_lookup.h"
#include "layout/add_queue.h"
#include "layout/file_inspection.h"

namespace layout {

// The long-lived worker that inspects queued files off the window's thread.
// Requests are handled one at a time in queue order. Each new item is handed
// to the owner with send(kMsgAddTrackItem) and a TrackItem payload, so the
// thread waits until the row exists and rows appear in queue order. A file
// that fails becomes an error line in the log (message 1629). The owner also
// hears kMsgAddBusy when work starts and kMsgAddQueueDrained when the queue
// has run empty again.
class AddThread {
public:
    using Inspector = std::function<InspectionResult(const AddRequest&)>;

    // Inspects with the inspector chosen by file extension.
    AddThread(AddQueue& queue, base::Notifier& owner, const base::TextLookup& texts);
    AddThread(AddQueue& queue, base::Notifier& owner, Inspector inspector);
    // Stops after the file in hand and joins. The owner's notifier must not
    // block a send forever once the owner is going away.
    ~AddThread();

    AddThread(const AddThread&) = delete;
    AddThread& operator=(const AddThread&) = delete;

private:
    void run(std::stop_token stop);
    void handle(const AddRequest& request, bool& failedSinceEmpty);

    AddQueue& queue_;
    base::Notifier& owner_;
    Inspector inspector_;
    std::jthread thread_;
};

} // namespace layout
