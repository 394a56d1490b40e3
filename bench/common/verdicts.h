#pragma once
#include <cstdio>

#include "common/bench_mode.h"

// The targets a benchmark judges: each printed on a line with its value and
// whether it held; the misses decide the exit status (see bench_mode.h).
namespace bench {

class Verdicts {
public:
    void atLeast(const char* what, double value, double target, const char* unit = "")
    {
        judge(what, value, unit, ">=", target, value >= target);
    }
    void atMost(const char* what, double value, double target, const char* unit = "")
    {
        judge(what, value, unit, "<=", target, value <= target);
    }
    void below(const char* what, double value, double target, const char* unit = "")
    {
        judge(what, value, unit, "<", target, value < target);
    }
    // A measurement that could not be made counts as a miss.
    void miss() { ++missed_; }

    // Prints whether every target held; the exit status of the run.
    int finish() const
    {
        std::printf("%s\n", missed_ > 0 ? "some targets missed" : "all targets hold");
        return verdictStatus(missed_ == 0);
    }

private:
    void judge(const char* what, double value, const char* unit, const char* bound, double target, bool held)
    {
        missed_ += held ? 0 : 1;
        std::printf("%-52s %10.2f %-4s (target %s %g) %s\n", what, value, unit, bound, target, held ? "ok" : "MISSED");
    }

    int missed_ = 0;
};

} // namespace bench
