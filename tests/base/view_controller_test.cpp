#include "base/view_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "base/message_queue.h"

namespace {

using namespace std::chrono_literals;

struct CountView {
    int changes = 0;
};

// A controller whose one worker waits until the test releases it or the
// stop event is set.
class HeldWorkController final : public base::ViewController<CountView> {
public:
    explicit HeldWorkController(base::MessageQueue& messages) : ViewController(messages, stop_) {}
    ~HeldWorkController() override { waitForWorkers(); }

    void startWork(base::ManualResetEvent& release)
    {
        workers_.start([this, &release] {
            while (!release.wait(5ms) && !stop_.isSet()) {
            }
        });
    }
    void pressClose() { close(false); }
    void handle(const base::Message& m) { handleWorkerEnded(m); }
    bool stopped() const { return stop_.isSet(); }

private:
    base::ManualResetEvent stop_;
};

class Window final : public base::ViewObserver<CountView> {
public:
    void viewChanged(const CountView&) override { ++renders; }
    void closeView(bool accepted) override { closed = accepted; }
    int renders = 0;
    std::optional<bool> closed;
};

// Handles messages until the condition holds (bounded so a fault fails
// instead of hanging).
template <typename Done>
bool drainUntil(base::MessageQueue& messages, HeldWorkController& c, Done done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
        messages.dispatch([&](const base::Message& m) { c.handle(m); }, 5ms);
    return done();
}

TEST(ViewController, CloseWithoutWorkersClosesAtOnce)
{
    base::MessageQueue messages;
    HeldWorkController controller(messages);
    Window window;
    controller.setObserver(&window);
    EXPECT_EQ(window.renders, 1);
    controller.pressClose();
    EXPECT_EQ(window.closed, false);
    EXPECT_FALSE(controller.closing());
}

TEST(ViewController, CloseWhileAWorkerRunsStopsItAndClosesWhenItHasEnded)
{
    base::MessageQueue messages;
    HeldWorkController controller(messages);
    Window window;
    controller.setObserver(&window);
    base::ManualResetEvent release;
    controller.startWork(release);

    controller.pressClose();
    EXPECT_FALSE(window.closed.has_value());
    EXPECT_TRUE(controller.closing());
    EXPECT_TRUE(controller.stopped());

    ASSERT_TRUE(drainUntil(messages, controller, [&] { return window.closed.has_value(); }));
    EXPECT_FALSE(controller.workersRunning());
    EXPECT_FALSE(controller.closing());
}

} // namespace
