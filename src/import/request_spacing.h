#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "base/manual_reset_event.h"
#include "base/pacer.h"

namespace cdimport {

// Keeps requests to a web service at least an interval apart (MusicBrainz
// allows one a second). One object per service, shared by every exchange
// with it; thread-safe.
class RequestSpacing {
public:
    explicit RequestSpacing(std::shared_ptr<base::Pacer> pacer,
                            std::chrono::milliseconds interval = std::chrono::seconds(1));

    // Waits until the interval since the previous request's turn has passed
    // and takes the turn; false (turn not taken) when the cancel event is set
    // before or during the wait.
    bool awaitTurn(const base::ManualResetEvent& cancel);

private:
    std::shared_ptr<base::Pacer> pacer_;
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::optional<std::chrono::milliseconds> lastTurn_;
};

} // namespace cdimport
