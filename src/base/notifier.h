#pragma once
#include <any>
#include <cstdint>
#include <string>

namespace base {

// One message from a worker to a window: the message number (the protocol's
// named constants), two integer parameters, an optional text and an optional
// payload that the receiver takes over.
struct Message {
    int id = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
    std::string text;
    std::any payload;
};

// How workers report to the window that started them.
// post() never waits; send() returns once the receiver has handled the message.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void post(Message message) = 0;
    virtual void send(Message message) = 0;
};

// Discards everything (for workers run without a window).
class NullNotifier final : public Notifier {
public:
    void post(Message) override {}
    void send(Message) override {}
};

// Log lines travel as message 1629 with a flag: 0 information, 1 error.
inline constexpr int kMsgLogLine = 1629;
enum class LogKind : std::int64_t { Information = 0, Error = 1 };

inline void postLog(Notifier& notifier, std::string text, LogKind kind)
{
    Message m;
    m.id = kMsgLogLine;
    m.wParam = static_cast<std::int64_t>(kind);
    m.text = std::move(text);
    notifier.post(std::move(m));
}

} // namespace base
