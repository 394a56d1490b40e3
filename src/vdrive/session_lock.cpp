/*
 * Manages an advisory lock on one file through flock(2). acquire takes an exclusive lock without
 * waiting, and release drops it. heldElsewhere probes with a shared lock and gives it straight
 * back. The descriptor is opened on first need and stays open across releases until destruction.
 */
#include "vdrive/session_lock.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vdrive {

SessionLock::SessionLock(std::filesystem::path lockFile) : file_(std::move(lockFile)) {}

SessionLock::~SessionLock()
{
    release();
    if (fd_ >= 0)
        ::close(fd_);
}

bool SessionLock::open()
{
    if (fd_ >= 0)
        return true;
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

bool SessionLock::acquire()
{
    if (held_ || file_.empty()) {
        held_ = true;
        return true;
    }
    if (!open()) {
        // No lock file can exist where no state file can either: the drive
        // is this process's alone.
        held_ = true;
        return true;
    }
    int rc;
    // Only an interrupted call is retried. Any other failure, including a lock held elsewhere,
    // leaves held_ false.
    do
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    held_ = rc == 0;
    return held_;
}

void SessionLock::release()
{
    if (held_ && fd_ >= 0)
        ::flock(fd_, LOCK_UN);
    held_ = false;
}

bool SessionLock::heldElsewhere()
{
    if (held_ || file_.empty() || !open())
        return false;
    // The shared probe fails with EWOULDBLOCK only while another descriptor holds the exclusive
    // lock. Any other error counts as not held.
    if (::flock(fd_, LOCK_SH | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    ::flock(fd_, LOCK_UN);
    return false;
}

} // namespace vdrive
