#include "layout/add_thread.h"

#include <chrono>

#include "base/text_util.h"
#include "layout/layout_messages.h"

namespace layout {

namespace {
constexpr auto kIdlePoll = std::chrono::milliseconds(200);
constexpr std::size_t kMaxLogLine = 1023;

void postToOwner(base::Notifier& owner, int id, std::int64_t wParam = 0)
{
    base::Message m;
    m.id = id;
    m.wParam = wParam;
    owner.post(std::move(m));
}
} // namespace

AddThread::AddThread(AddQueue& queue, base::Notifier& owner, const base::TextLookup& texts)
    : AddThread(queue, owner, [&texts](const AddRequest& r) { return inspectFile(r, texts); })
{
}

AddThread::AddThread(AddQueue& queue, base::Notifier& owner, Inspector inspector)
    : queue_(queue), owner_(owner), inspector_(std::move(inspector))
{
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

AddThread::~AddThread()
{
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

void AddThread::run(std::stop_token stop)
{
    bool busy = false;
    bool failedSinceEmpty = false;
    while (!stop.stop_requested()) {
        std::optional<AddRequest> request = queue_.takeHead();
        if (!request) {
            if (busy)
                postToOwner(owner_, kMsgAddQueueDrained, failedSinceEmpty ? 1 : 0);
            busy = false;
            failedSinceEmpty = false;
            queue_.waitForWork(stop, kIdlePoll);
            continue;
        }
        if (!busy) {
            postToOwner(owner_, kMsgAddBusy);
            busy = true;
        }
        handle(*request, failedSinceEmpty);
    }
}

void AddThread::handle(const AddRequest& request, bool& failedSinceEmpty)
{
    InspectionResult result = inspector_(request);
    switch (result.outcome) {
    case InspectionResult::Outcome::Added: {
        result.item.initiallyChecked = request.checked;
        base::Message m;
        m.id = kMsgAddTrackItem;
        m.payload = std::move(result.item);
        owner_.send(std::move(m));
        break;
    }
    case InspectionResult::Outcome::Failed:
        base::postLog(owner_, base::cutUtf8(result.error, kMaxLogLine), base::LogKind::Error);
        failedSinceEmpty = true;
        break;
    case InspectionResult::Outcome::Skipped:
        break;
    }
}

} // namespace layout
