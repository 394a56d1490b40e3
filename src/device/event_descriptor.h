#pragma once

namespace device {

// A manual-reset event that another library can signal: an eventfd. It stays
// signalled once something is added to it, until reset().
class EventDescriptor {
public:
    EventDescriptor();
    ~EventDescriptor();
    EventDescriptor(const EventDescriptor&) = delete;
    EventDescriptor& operator=(const EventDescriptor&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void set();
    void reset();
    // Waits without a time limit until the event is set; false on an error.
    bool wait() const;

private:
    int fd_;
};

} // namespace device
