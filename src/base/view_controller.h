#pragma once
#include <optional>

#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/worker_threads.h"

namespace base {

// A front end's window over a controller: it renders the view and closes
// when told to.
template <typename View>
class ViewObserver {
public:
    virtual ~ViewObserver() = default;
    virtual void viewChanged(const View& view) = 0;
    // The window is to close; accepted tells OK from Cancel.
    virtual void closeView(bool accepted) = 0;
};

// The shape every dialog's controller shares (burn, erase, import,
// extraction, player): it owns the view the front end renders and the
// operation's worker threads, lives on the front end's thread, takes the
// workers' messages there through handle(), and closes the window only once
// its workers have ended. A close asked for while they still work sets the
// stop event and completes when the last one has ended, so that no window
// ever waits on a worker inside a driver call.
template <typename View>
class ViewController {
public:
    // workerMessages: the notifier the front end drains into handle().
    ViewController(Notifier& workerMessages, ManualResetEvent& stop) : workers_(workerMessages, stop) {}
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    void setObserver(ViewObserver<View>* observer)
    {
        observer_ = observer;
        changed();
    }
    const View& view() const { return view_; }

    // True while a close waits for the workers to end.
    bool closing() const { return pendingClose_.has_value(); }
    bool workersRunning() const { return workers_.running(); }
    // Waits for the workers, also those still working (command line, tests).
    void waitForWorkers() { workers_.joinAll(); }

protected:
    void changed()
    {
        if (observer_)
            observer_->viewChanged(view_);
    }

    // Closes the window now, or once the workers have ended (stopping them).
    void close(bool accepted)
    {
        if (workers_.running()) {
            pendingClose_ = accepted;
            workers_.requestStop();
            changed();
            return;
        }
        if (observer_)
            observer_->closeView(accepted);
    }

    // Takes a worker's ended message and completes a close that waited for
    // it. False for any other message.
    bool handleWorkerEnded(const Message& message)
    {
        if (!workers_.handleEnded(message))
            return false;
        if (!workers_.running() && pendingClose_) {
            const bool accepted = *pendingClose_;
            pendingClose_.reset();
            if (observer_)
                observer_->closeView(accepted);
        }
        return true;
    }

    WorkerThreads workers_;
    View view_;

private:
    ViewObserver<View>* observer_ = nullptr;
    std::optional<bool> pendingClose_;
};

} // namespace base
