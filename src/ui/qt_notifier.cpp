#include "ui/qt_notifier.h"

#include <QThread>

#include <memory>

namespace ui {

QtNotifier::QtNotifier(Handler handler) : handler_(std::move(handler)) {}

QtNotifier::~QtNotifier()
{
    shutdown();
}

bool QtNotifier::isClosed()
{
    std::lock_guard lock(mutex_);
    return closed_;
}

void QtNotifier::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    handled_.notify_all();
}

void QtNotifier::post(base::Message message)
{
    if (isClosed())
        return;
    QMetaObject::invokeMethod(
        this, [this, m = std::move(message)]() mutable { handler_(std::move(m)); }, Qt::QueuedConnection);
}

void QtNotifier::send(base::Message message)
{
    if (QThread::currentThread() == thread()) {
        handler_(std::move(message));
        return;
    }
    if (isClosed())
        return;
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        this,
        [this, done, m = std::move(message)]() mutable {
            handler_(std::move(m));
            {
                std::lock_guard lock(mutex_);
                *done = true;
            }
            handled_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    handled_.wait(lock, [&] { return *done || closed_; });
}

} // namespace ui
