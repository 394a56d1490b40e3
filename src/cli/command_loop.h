#pragma once
#include <chrono>
#include <functional>

#include "base/message_queue.h"
#include "cli/interrupt.h"

// The loop of a command that waits for a controller's work: the messages
// are handled on the command's thread until the work has ended, and the
// first Ctrl-C asks the work to stop.
namespace cli {

struct PumpedWork {
    base::MessageQueue::Handler handle;
    // The loop goes on while this holds.
    std::function<bool()> running;
    // Called at the first Ctrl-C; false when there was nothing to stop (yet),
    // so that it is called again while Ctrl-C has been pressed.
    std::function<bool()> cancel;
    // Called after each wait, for what the command does beside the messages
    // (keys, a clock); may be empty.
    std::function<void()> between;
    std::chrono::milliseconds wait{100};
    // Presses of Ctrl-C that came before this work and do not cancel it.
    int interruptsBefore = 0;
};

// Runs the loop; true when cancel() took a Ctrl-C.
bool pumpUntilDone(base::MessageQueue& messages, const InterruptGuard& interrupt, const PumpedWork& work);

} // namespace cli
