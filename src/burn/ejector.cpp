#include "burn/ejector.h"

#include "driver/cdr_driver.h"

namespace burn {

namespace {
constexpr std::chrono::milliseconds kDriverFreePoll{100};
}

Ejector::Ejector(std::shared_ptr<base::Pacer> pacer) : pacer_(std::move(pacer)) {}

Ejector::~Ejector()
{
    quit_.set();
    std::thread ending;
    {
        std::lock_guard guard(mutex_);
        ending = std::move(thread_);
    }
    if (ending.joinable())
        ending.join();
}

void Ejector::joinEnded()
{
    if (thread_.joinable() && ejectFinished_.isSet())
        thread_.join();
}

void Ejector::start(driver::CDRDriver& driver, std::shared_ptr<base::ManualResetEvent> driverFree)
{
    std::lock_guard guard(mutex_);
    joinEnded();
    if (thread_.joinable() || quit_.isSet())
        return;
    ejectFinished_.reset();
    attempts_ = 0;
    thread_ = std::thread([this, &driver, free = std::move(driverFree)]() mutable { run(driver, std::move(free)); });
}

void Ejector::run(driver::CDRDriver& driver, std::shared_ptr<base::ManualResetEvent> driverFree)
{
    while (driverFree && !driverFree->isSet() && !quit_.isSet())
        driverFree->wait(kDriverFreePoll);
    while (!quit_.isSet()) {
        ++attempts_;
        if (driver.LoadUnload(true))
            break;
        pacer_->pause(kRetryInterval, &quit_);
    }
    ejectFinished_.set();
}

bool Ejector::waitFinished(std::chrono::milliseconds timeout) const
{
    return ejectFinished_.wait(timeout);
}

bool Ejector::quit(std::chrono::milliseconds timeout)
{
    quit_.set();
    const bool ended = ejectFinished_.wait(timeout);
    if (ended) {
        std::thread ending;
        {
            std::lock_guard guard(mutex_);
            ending = std::move(thread_);
        }
        if (ending.joinable())
            ending.join();
    }
    return ended;
}

int Ejector::attempts() const
{
    return attempts_.load();
}

} // namespace burn
