#pragma once
#include <functional>
#include <mutex>
#include <vector>

#include "base/notifier.h"

namespace base {

// Keeps every message it receives, in order; optionally calls a handler too.
// Used by the command line and by tests.
class RecordingNotifier final : public Notifier {
public:
    using Handler = std::function<void(const Message&)>;

    RecordingNotifier() = default;
    explicit RecordingNotifier(Handler handler) : handler_(std::move(handler)) {}

    void post(Message message) override { record(std::move(message)); }
    void send(Message message) override { record(std::move(message)); }

    std::vector<Message> messages() const
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<Message> messagesWithId(int id) const
    {
        std::lock_guard lock(mutex_);
        std::vector<Message> out;
        for (const auto& m : messages_)
            if (m.id == id)
                out.push_back(m);
        return out;
    }

private:
    void record(Message message)
    {
        if (handler_)
            handler_(message);
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
    }

    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    Handler handler_;
};

} // namespace base
