/*
 * Keeps the running threads of one operation, each tagged with a rising number, and joins them on
 * the owner's thread. start() runs the work on a new thread, which posts kMsgWorkerEnded with its
 * number once the work returns. handleEnded() then joins and drops that entry, so running() turns
 * false only after every ended message has been handled.
 */
#include "base/worker_threads.h"

#include <algorithm>

namespace base {

WorkerThreads::WorkerThreads(Notifier& messages, ManualResetEvent& stop) : messages_(messages), stop_(stop) {}

WorkerThreads::~WorkerThreads()
{
    // The stop event may belong to an owner that has already joined the
    // threads and gone; touch it only while threads remain.
    if (workers_.empty())
        return;
    stop_.set();
    joinAll();
}

std::int64_t WorkerThreads::start(std::function<void()> work)
{
    const std::int64_t number = ++started_;
    // The thread captures only the notifier, its number and its work, never this object.
    Notifier& messages = messages_;
    workers_.push_back({number, std::thread([&messages, number, work = std::move(work)] {
                            work();
                            Message ended;
                            ended.id = kMsgWorkerEnded;
                            ended.wParam = number;
                            messages.post(std::move(ended));
                        })});
    return number;
}

bool WorkerThreads::running() const
{
    return !workers_.empty();
}

bool WorkerThreads::handleEnded(const Message& message)
{
    if (message.id != kMsgWorkerEnded)
        return false;
    auto it = std::find_if(workers_.begin(), workers_.end(),
                           [&](const Worker& w) { return w.number == message.wParam; });
    if (it != workers_.end()) {
        if (it->thread.joinable())
            it->thread.join();
        workers_.erase(it);
    }
    return true;
}

void WorkerThreads::joinAll()
{
    for (Worker& w : workers_)
        if (w.thread.joinable() && w.thread.get_id() != std::this_thread::get_id())
            w.thread.join();
    workers_.clear();
}

} // namespace base
