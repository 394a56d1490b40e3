/*
 * Handles queued messages until the work ends, and passes Ctrl-C presses made after
 * interruptsBefore to cancel.
 */
#include "cli/command_loop.h"

namespace cli {

bool pumpUntilDone(base::MessageQueue& messages, const InterruptGuard& interrupt, const PumpedWork& work)
{
    bool cancelled = false;
    while (work.running()) {
        messages.dispatch(work.handle, work.wait);
        // Once cancel returns true it is not called again; while it returns false, it is retried
        // on each pass.
        if (!cancelled && interrupt.count() != work.interruptsBefore)
            cancelled = work.cancel();
        if (work.between)
            work.between();
    }
    return cancelled;
}

} // namespace cli
