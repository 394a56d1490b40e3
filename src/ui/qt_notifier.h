#pragma once
#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>

#include "base/notifier.h"

namespace ui {

// Delivers worker messages to a handler on the GUI thread: post() queues the
// message and returns, send() queues it and waits until the handler has run
// (a send from the GUI thread itself runs the handler at once). shutdown()
// releases every waiting sender and drops later messages, so that a worker
// can be joined while the window goes away.
class QtNotifier final : public QObject, public base::Notifier {
    Q_OBJECT
public:
    using Handler = std::function<void(base::Message)>;

    explicit QtNotifier(Handler handler);
    ~QtNotifier() override;

    void post(base::Message message) override;
    void send(base::Message message) override;
    void shutdown();

private:
    bool isClosed();

    Handler handler_;
    std::mutex mutex_;
    std::condition_variable handled_;
    bool closed_ = false;
};

} // namespace ui
