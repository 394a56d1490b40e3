#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/manual_reset_event.h"
#include "base/notifier.h"

namespace base {

// Posted by every worker thread as its very last act, to the controller that
// started it; wParam: the thread's number from WorkerThreads::start.
inline constexpr int kMsgWorkerEnded = 1750;

// The threads of one long operation (a burn, an erase, an import, a
// playback) and the stop event they share. The controller that owns them
// starts and joins them on its own thread (the GUI thread in the desktop
// program). Each thread posts kMsgWorkerEnded when its work has returned, so
// the controller learns without waiting that joining that thread is
// immediate: a window never blocks on a worker that is still inside a driver
// call. Only the destructor and joinAll() wait for threads that still work.
class WorkerThreads {
public:
    // messages: where the ended messages go (the controller's notifier).
    // stop: the operation's manual-reset stop event; it must outlive this.
    WorkerThreads(Notifier& messages, ManualResetEvent& stop);
    // Sets the stop event and waits for every thread.
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Runs work on a new thread; returns the thread's number.
    std::int64_t start(std::function<void()> work);
    ManualResetEvent& stopEvent() { return stop_; }
    void requestStop() { stop_.set(); }

    // Threads started whose ended message has not been handled yet.
    bool running() const;
    // Takes a kMsgWorkerEnded message: joins the thread that sent it. False
    // (and nothing done) for any other message.
    bool handleEnded(const Message& message);
    // Waits for every thread, also those still working (the command line,
    // tests, the end of the operation's owner).
    void joinAll();

private:
    struct Worker {
        std::int64_t number = 0;
        std::thread thread;
    };

    Notifier& messages_;
    ManualResetEvent& stop_;
    std::vector<Worker> workers_;
    std::int64_t started_ = 0;
};

} // namespace base
