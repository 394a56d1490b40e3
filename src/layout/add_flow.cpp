#include "layout/add_flow.h"

#include <any>

#include "layout/layout_messages.h"

namespace layout {

AddFlow::AddFlow(TrackListModel& tracks, base::Notifier& windowMessages, AddThread::Inspector inspector)
    : tracks_(tracks), thread_(std::make_unique<AddThread>(queue_, windowMessages, std::move(inspector)))
{
}

AddFlow::~AddFlow()
{
    thread_.reset();
}

void AddFlow::add(const std::vector<std::string>& paths, AddOrigin origin)
{
    std::vector<AddRequest> requests;
    requests.reserve(paths.size());
    for (const std::string& path : paths) {
        AddRequest r;
        r.path = path;
        r.origin = origin;
        requests.push_back(std::move(r));
    }
    queue_.appendAll(std::move(requests));
}

void AddFlow::add(AddRequest request)
{
    queue_.append(std::move(request));
}

void AddFlow::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    if (observer_)
        observer_->busyChanged(busy);
}

bool AddFlow::handle(base::Message& message)
{
    switch (message.id) {
    case kMsgAddTrackItem:
        if (auto* item = std::any_cast<TrackItem>(&message.payload))
            tracks_.insertRow(std::move(*item));
        return true;
    case kMsgQueueExtractedFile:
        if (auto* request = std::any_cast<AddRequest>(&message.payload)) {
            // A track extracted again over its earlier file already has its row.
            for (std::size_t row = 0; row < tracks_.rowCount(); ++row)
                if (tracks_.item(row).path == request->path)
                    return true;
            request->checked = true;
            request->origin = AddOrigin::Extraction;
            queue_.append(std::move(*request));
        }
        return true;
    case kMsgAddBusy:
        setBusy(true);
        return true;
    case kMsgAddQueueDrained:
        setBusy(false);
        if (message.wParam != 0 && observer_)
            observer_->showLog();
        return true;
    default:
        return false;
    }
}

} // namespace layout
