#include "base/message_queue.h"

namespace base {

void MessageQueue::post(Message message)
{
    {
        std::lock_guard guard(mutex_);
        if (closed_)
            return;
        entries_.push_back({std::move(message), ++posted_});
    }
    changed_.notify_all();
}

void MessageQueue::send(Message message)
{
    std::unique_lock guard(mutex_);
    if (closed_)
        return;
    const std::uint64_t sequence = ++posted_;
    entries_.push_back({std::move(message), sequence});
    changed_.notify_all();
    changed_.wait(guard, [&] { return closed_ || handled_ >= sequence; });
}

std::optional<Message> MessageQueue::next(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(mutex_);
    if (!changed_.wait_for(guard, timeout, [this] { return !entries_.empty() || closed_; }) || entries_.empty())
        return std::nullopt;
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    // A message counts as handled once its owner has taken it.
    handled_ = entry.sequence;
    guard.unlock();
    changed_.notify_all();
    return std::move(entry.message);
}

std::size_t MessageQueue::dispatch(const Handler& handler, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t count = 0;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const auto left = now < deadline ? std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)
                                         : std::chrono::milliseconds(0);
        std::unique_lock guard(mutex_);
        if (!changed_.wait_for(guard, left, [this] { return !entries_.empty() || closed_; }) || entries_.empty())
            return count;
        Entry entry = std::move(entries_.front());
        entries_.pop_front();
        guard.unlock();
        handler(entry.message);
        ++count;
        guard.lock();
        handled_ = entry.sequence;
        guard.unlock();
        changed_.notify_all();
        if (std::chrono::steady_clock::now() >= deadline)
            return count;
    }
}

void MessageQueue::close()
{
    {
        std::lock_guard guard(mutex_);
        closed_ = true;
        entries_.clear();
    }
    changed_.notify_all();
}

} // namespace base
