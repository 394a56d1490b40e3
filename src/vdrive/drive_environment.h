#pragma once
#include <chrono>
#include <functional>
#include <memory>

// What a virtual drive takes from the machine: a clock with waits for its
// emulated speed, and the call that puts a written file on stable storage.
// Tests replace both, so that no test depends on the clock or on the disk.
namespace vdrive {

class DriveClock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~DriveClock() = default;
    virtual TimePoint now() const = 0;
    virtual void sleepFor(Duration interval) = 0;
};

// The steady clock and real waits.
class SystemDriveClock final : public DriveClock {
public:
    TimePoint now() const override;
    void sleepFor(Duration interval) override;
};

// fdatasync(2) of an open file or directory; 0 on success, else an errno value.
using FileSync = std::function<int(int fd)>;
int systemFileSync(int fd);

struct DriveEnvironment {
    std::shared_ptr<DriveClock> clock = std::make_shared<SystemDriveClock>();
    FileSync syncFile = systemFileSync;
};

} // namespace vdrive
