#pragma once
#include <csignal>

// Ctrl-C while a long command runs: counted, not fatal, so that the command
// can cancel its work and end with status 130. The previous handler comes
// back when the guard goes.
namespace cli {

class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // How many times Ctrl-C was pressed since the guard was made.
    int count() const;

private:
    struct sigaction previous_ = {};
};

} // namespace cli
