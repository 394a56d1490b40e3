#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "base/manual_reset_event.h"
#include "base/pacer.h"

namespace driver {
class CDRDriver;
}

namespace burn {

// The eject after a failed or cancelled write: a thread that opens the
// recorder's tray, trying again every second, until it succeeds or the
// program quits. It lives with the application (not with one burn), since
// the tray may take longer to open than the burn dialog stays open. Its two
// events are the application's: eject-finished (set while no eject is
// pending) and quit.
class Ejector {
public:
    static constexpr std::chrono::milliseconds kRetryInterval{1000};

    // The pacer times the retries (tests run it on virtual time).
    explicit Ejector(std::shared_ptr<base::Pacer> pacer = base::makeSystemPacer());
    // Sets the quit event and waits for the thread.
    ~Ejector();
    Ejector(const Ejector&) = delete;
    Ejector& operator=(const Ejector&) = delete;

    // Starts ejecting with the driver once driverFree is set (the write
    // thread has let go of the driver). An eject still pending is not
    // started twice.
    void start(driver::CDRDriver& driver, std::shared_ptr<base::ManualResetEvent> driverFree);

    bool finished() const { return ejectFinished_.isSet(); }
    // Waits until the pending eject (if any) has finished; true when it has.
    bool waitFinished(std::chrono::milliseconds timeout) const;
    // The main window's exit with an eject pending: sets the quit event and
    // waits up to the timeout for the eject thread to end.
    bool quit(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

    base::ManualResetEvent& ejectFinishedEvent() { return ejectFinished_; }
    base::ManualResetEvent& quitEvent() { return quit_; }
    // How many eject commands the last eject sent.
    int attempts() const;

private:
    void run(driver::CDRDriver& driver, std::shared_ptr<base::ManualResetEvent> driverFree);
    void joinEnded();

    base::ManualResetEvent ejectFinished_{true};
    base::ManualResetEvent quit_;
    mutable std::mutex mutex_;
    std::thread thread_;
    std::atomic<int> attempts_ = 0;
    std::shared_ptr<base::Pacer> pacer_;
};

} // namespace burn
