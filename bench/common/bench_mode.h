#pragma once
#include <cstdlib>
#include <string_view>

// A benchmark measures at full size and judges its targets in an optimised
// build. The test build runs every benchmark once at its smallest size with
// SONATRIX_BENCH_SMOKE=1, to show that it still builds and runs; such a run
// judges no number, only that the work completed.
namespace bench {

inline bool smokeRun()
{
    const char* value = std::getenv("SONATRIX_BENCH_SMOKE");
    return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

// `full` in a measuring run, `smallest` in a smoke run.
template <typename T>
T sized(T full, T smallest)
{
    return smokeRun() ? smallest : full;
}

// The exit status of a run whose work completed: targets count only when measuring.
inline int verdictStatus(bool targetsHeld)
{
    return targetsHeld || smokeRun() ? 0 : 1;
}

} // namespace bench
