#include "device/event_descriptor.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace device {

EventDescriptor::EventDescriptor() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

EventDescriptor::~EventDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void EventDescriptor::set()
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(fd_, &one, sizeof one);
}

void EventDescriptor::reset()
{
    // One read takes the whole count and leaves the event clear.
    std::uint64_t value = 0;
    [[maybe_unused]] auto n = ::read(fd_, &value, sizeof value);
}

bool EventDescriptor::wait() const
{
    pollfd p{fd_, POLLIN, 0};
    for (;;) {
        int n = ::poll(&p, 1, -1);
        if (n > 0)
            return (p.revents & POLLIN) != 0;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

} // namespace device
