#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "layout/add_request.h"

namespace layout {

// The files waiting to be inspected, first in first out. Any thread may
// append; only the add thread takes from the head. The lock is held for one
// count, append, take or clear, never while a file is inspected.
class AddQueue {
public:
    void append(AddRequest request);
    void appendAll(std::vector<AddRequest> requests);
    std::optional<AddRequest> takeHead();
    std::size_t count() const;
    // Discards every waiting request of one origin (a new search or listing
    // drops the search list's pending adds).
    void discard(AddOrigin origin);

    // Waits until a request is queued, a stop is requested or the timeout passes.
    void waitForWork(std::stop_token stop, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable_any changed_;
    std::deque<AddRequest> requests_;
};

} // namespace layout
