#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/notifier.h"
#include "layout/track_item.h"

namespace layout {

// Hands the candidates of one listing or search to the window with message
// 1253, a std::vector<TrackItem> as payload and the run number as lParam.
// Each batch is sent, so the worker waits until its rows exist. The first
// candidate goes alone at once, so that a result shows without delay; later
// ones gather until kBatchSize are waiting or the oldest has waited kMaxWait,
// so that thousands of candidates cost the window a few hundred insertions
// rather than a round trip each.
class CandidateBatches {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kBatchSize = 128;
    static constexpr std::chrono::milliseconds kMaxWait{100};

    CandidateBatches(base::Notifier& window, std::int64_t runId) : window_(window), runId_(runId) {}

    void add(TrackItem item);
    // Sends the waiting candidates when they have waited long enough (asked
    // between files, so that a slow search still shows what it found).
    void sendIfDue();
    // Sends whatever waits (at the end of the run).
    void sendAll();

private:
    base::Notifier& window_;
    std::int64_t runId_;
    std::vector<TrackItem> waiting_;
    Clock::time_point oldest_;
    bool sentAny_ = false;
};

} // namespace layout
