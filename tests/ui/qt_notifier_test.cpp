/*
 * Checks the notifier from two sides. In the first test a worker thread posts and sends while the
 * GUI thread pumps events; the handler must run on the GUI thread, keep the order of submission,
 * and send must block until its own message was handled. In the second test, shutdown must release
 * a sender whose message is still held back, and posts made after it must vanish. HeldCalls
 * swallows the notifier's MetaCall events so the second test can catch a send while it is still
 * waiting.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

#include "ui/qt_notifier.h"

namespace ui {
namespace {

TEST(QtNotifier, SendReturnsOnlyAfterTheHandlerRanOnTheGuiThreadAndKeepsOrderWithPosts)
{
    std::vector<int> handled;
    // Starts true and is ANDed on every call, so a single call off the GUI thread leaves it false.
    std::atomic<bool> handlerOnGuiThread{true};
    QThread* gui = QThread::currentThread();
    QtNotifier notifier([&](base::Message m) {
        handlerOnGuiThread = handlerOnGuiThread && QThread::currentThread() == gui;
        handled.push_back(m.id);
    });

    std::atomic<bool> sendReturned{false};
    std::atomic<std::size_t> seenAtReturn{0};
    std::thread worker([&] {
        notifier.post(base::Message{1});
        notifier.send(base::Message{2});
        // Read right after send returns; a value of 2 means both the posted message and the sent
        // one were handled before send came back.
        seenAtReturn = handled.size();
        sendReturned = true;
    });
    QElapsedTimer timer;
    timer.start();
    // The GUI thread must keep processing events, or send would never return; the 10 s limit turns
    // a deadlock into a failed expectation instead of a hang.
    while (!sendReturned && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_TRUE(sendReturned);
    EXPECT_EQ(seenAtReturn, 2u);
    EXPECT_EQ(handled, (std::vector<int>{1, 2}));
    EXPECT_TRUE(handlerOnGuiThread);
}

// Holds back the notifier's queued handler calls and counts them, so a test
// knows that a sender has queued its message without letting the handler run.
class HeldCalls final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Queued invocations reach the object as MetaCall events; every other event passes on
        // untouched.
        if (event->type() != QEvent::MetaCall)
            return false;
        ++held;
        // Returning true consumes the event, so the queued handler call never runs.
        return true;
    }
    int held = 0;
};

TEST(QtNotifier, ShutdownReleasesAWaitingSenderAndDropsLaterMessages)
{
    int handled = 0;
    QtNotifier notifier([&](base::Message) { ++handled; });
    HeldCalls calls;
    notifier.installEventFilter(&calls);
    std::atomic<bool> sendReturned{false};
    std::thread worker([&] {
        notifier.send(base::Message{7}); // its handler never runs: it would wait forever
        sendReturned = true;
    });
    // Delivers the notifier's queued calls on this thread until the filter has caught one, which
    // proves the worker's send has queued message 7 and is now waiting.
    while (calls.held == 0) {
        QCoreApplication::sendPostedEvents(&notifier, QEvent::MetaCall);
        std::this_thread::yield();
    }
    EXPECT_FALSE(sendReturned);
    notifier.shutdown();
    worker.join();
    EXPECT_TRUE(sendReturned);

    // The filter is removed first, so anything the post below queues would reach the handler;
    // handled can stay 0 only if the notifier drops the message itself.
    notifier.removeEventFilter(&calls);
    notifier.post(base::Message{8});
    QCoreApplication::sendPostedEvents();  // delivers whatever the notifier queued
    EXPECT_EQ(handled, 0) << "nothing posted after the shutdown arrives";
}

} // namespace
} // namespace ui
