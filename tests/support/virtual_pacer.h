#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "base/pacer.h"

namespace testsupport {

// Runs on virtual time: pauses return at once and move the clock on; the
// stop event, when given, is honoured. Records the pauses asked for.
class VirtualPacer final : public base::Pacer {
public:
    std::chrono::milliseconds now() const override { return now_; }
    bool pause(std::chrono::milliseconds interval, const base::ManualResetEvent* stop) override
    {
        pauses.push_back(interval);
        now_ += interval;
        if (onPause)
            onPause(pauses.size());
        return stop && stop->isSet();
    }

    std::vector<std::chrono::milliseconds> pauses;
    // Called after each pause with the number of pauses so far.
    std::function<void(std::size_t)> onPause;

private:
    std::chrono::milliseconds now_{0};
};

} // namespace testsupport
