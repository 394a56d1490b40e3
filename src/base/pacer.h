#pragma once
#include <chrono>
#include <memory>

#include "base/manual_reset_event.h"

// Time as the workers see it: a clock for elapsed times, the pauses between
// polls of a busy drive and the spacing of requests to a web service. Tests
// replace it with one that runs on virtual time.
namespace base {

class Pacer {
public:
    virtual ~Pacer() = default;
    virtual std::chrono::milliseconds now() const = 0;
    // Waits for the interval, or less when the stop event (if any) is set;
    // true when the stop event is set.
    virtual bool pause(std::chrono::milliseconds interval, const base::ManualResetEvent* stop) = 0;
};

// The steady clock and real waits.
class SystemPacer final : public Pacer {
public:
    std::chrono::milliseconds now() const override;
    bool pause(std::chrono::milliseconds interval, const base::ManualResetEvent* stop) override;
};

std::shared_ptr<Pacer> makeSystemPacer();

} // namespace base
