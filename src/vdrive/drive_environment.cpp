#include "vdrive/drive_environment.h"

#include <cerrno>
#include <thread>

#include <unistd.h>

namespace vdrive {

DriveClock::TimePoint SystemDriveClock::now() const
{
    return std::chrono::steady_clock::now();
}

void SystemDriveClock::sleepFor(Duration interval)
{
    std::this_thread::sleep_for(interval);
}

int systemFileSync(int fd)
{
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

} // namespace vdrive
