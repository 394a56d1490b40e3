#include <gtest/gtest.h>

#include <QCoreApplication>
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
        seenAtReturn = handled.size();
        sendReturned = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!sendReturned && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_TRUE(sendReturned);
    EXPECT_EQ(seenAtReturn, 2u);
    EXPECT_EQ(handled, (std::vector<int>{1, 2}));
    EXPECT_TRUE(handlerOnGuiThread);
}

TEST(QtNotifier, ShutdownReleasesAWaitingSenderAndDropsLaterMessages)
{
    int handled = 0;
    QtNotifier notifier([&](base::Message) { ++handled; });
    std::atomic<bool> sendReturned{false};
    std::thread worker([&] {
        notifier.send(base::Message{7}); // nobody pumps events: it would wait forever
        sendReturned = true;
    });
    QThread::msleep(50);
    EXPECT_FALSE(sendReturned);
    notifier.shutdown();
    worker.join();
    EXPECT_TRUE(sendReturned);

    notifier.post(base::Message{8});
    QCoreApplication::sendPostedEvents();  // delivers whatever the notifier queued
    EXPECT_LE(handled, 1) << "only the message queued before the shutdown may still arrive";
}

} // namespace
} // namespace ui
