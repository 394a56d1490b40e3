#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace base {

// An event that stays signalled until it is reset. Workers test it with a
// zero timeout between units of work; dialogs set it to cancel.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet = false) : set_(initiallySet) {}

    void set();
    void reset();
    bool isSet() const;
    // Waits until the event is set or the timeout passes; true when set.
    bool wait(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_;
};

} // namespace base
