#include "base/pacer.h"

#include <thread>

namespace base {

std::chrono::milliseconds SystemPacer::now() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

bool SystemPacer::pause(std::chrono::milliseconds interval, const base::ManualResetEvent* stop)
{
    if (stop)
        return stop->wait(interval);
    std::this_thread::sleep_for(interval);
    return false;
}

std::shared_ptr<Pacer> makeSystemPacer() { return std::make_shared<SystemPacer>(); }

} // namespace base
