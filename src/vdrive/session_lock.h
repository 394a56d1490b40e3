#pragma once
#include <filesystem>

// The lock that makes one recording session at a time on a drive shared by
// several processes: an exclusive flock(2) on a file beside the drive's
// state file, held from the start of a session to its end. A process that
// goes away releases it with its descriptors.
namespace vdrive {

class SessionLock {
public:
    // lockFile empty: a drive without a state file, whose sessions only its
    // own process sees; every call then succeeds.
    explicit SessionLock(std::filesystem::path lockFile);
    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    // Takes the lock without waiting; false when another holder has it. A
    // lock file that cannot be made (nor, then, a state file) counts as taken.
    bool acquire();
    void release();
    bool held() const { return held_; }
    // Whether another holder has the lock now (never true while we hold it).
    bool heldElsewhere();

private:
    bool open();

    std::filesystem::path file_;
    int fd_ = -1;
    bool held_ = false;
};

} // namespace vdrive
