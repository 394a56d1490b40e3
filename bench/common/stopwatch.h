#pragma once
#include <chrono>

// The benchmarks' clock: wall time on the steady clock.
namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace bench
