#include "cli/interrupt.h"

namespace cli {

namespace {

// Written only by the signal handler; a signal handler can reach nothing else.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int)
{
    interrupted = interrupted + 1;
}

} // namespace

InterruptGuard::InterruptGuard()
{
    interrupted = 0;
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
}

InterruptGuard::~InterruptGuard()
{
    sigaction(SIGINT, &previous_, nullptr);
}

int InterruptGuard::count() const
{
    return interrupted;
}

} // namespace cli
