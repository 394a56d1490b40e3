#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "base/notifier.h"

namespace base {

// A notifier whose messages wait in a queue until the owning thread takes
// them: the message loop of a front end without windows (the command line,
// tests). post() returns at once; send() returns once the owner has handled
// the message (or the queue was closed).
class MessageQueue final : public Notifier {
public:
    using Handler = std::function<void(const Message&)>;

    void post(Message message) override;
    void send(Message message) override;

    // Takes the next message, waiting up to the timeout.
    std::optional<Message> next(std::chrono::milliseconds timeout);
    // Hands every message that arrives within the timeout to the handler, in
    // order; returns how many were handled.
    std::size_t dispatch(const Handler& handler, std::chrono::milliseconds timeout);
    // Releases waiting senders and drops every later message.
    void close();

private:
    struct Entry {
        Message message;
        std::uint64_t sequence = 0;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> entries_;
    std::uint64_t posted_ = 0;
    std::uint64_t handled_ = 0;
    bool closed_ = false;
};

} // namespace base
