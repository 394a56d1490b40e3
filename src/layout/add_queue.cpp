#include "layout/add_queue.h"

namespace layout {

void AddQueue::append(AddRequest request)
{
    {
        std::lock_guard guard(lock_);
        requests_.push_back(std::move(request));
    }
    changed_.notify_all();
}

void AddQueue::appendAll(std::vector<AddRequest> requests)
{
    {
        std::lock_guard guard(lock_);
        for (auto& r : requests)
            requests_.push_back(std::move(r));
    }
    changed_.notify_all();
}

std::optional<AddRequest> AddQueue::takeHead()
{
    std::lock_guard guard(lock_);
    if (requests_.empty())
        return std::nullopt;
    AddRequest head = std::move(requests_.front());
    requests_.pop_front();
    return head;
}

std::size_t AddQueue::count() const
{
    std::lock_guard guard(lock_);
    return requests_.size();
}

void AddQueue::discard(AddOrigin origin)
{
    std::lock_guard guard(lock_);
    std::erase_if(requests_, [origin](const AddRequest& r) { return r.origin == origin; });
}

void AddQueue::waitForWork(std::stop_token stop, std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, stop, timeout, [this] { return !requests_.empty(); });
}

} // namespace layout
