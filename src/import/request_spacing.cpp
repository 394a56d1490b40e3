/*
 * Spaces turns across threads: awaitTurn takes a turn under the mutex once interval_ has passed
 * since lastTurn_, else sleeps unlocked through the pacer and checks again.
 */
#include "import/request_spacing.h"

#include <algorithm>

namespace cdimport {

RequestSpacing::RequestSpacing(std::shared_ptr<base::Pacer> pacer, std::chrono::milliseconds interval)
    : pacer_(std::move(pacer)), interval_(interval)
{
}

bool RequestSpacing::awaitTurn(const base::ManualResetEvent& cancel)
{
    for (;;) {
        if (cancel.isSet())
            return false;
        std::chrono::milliseconds wait{0};
        {
            std::lock_guard lock(mutex_);
            const std::chrono::milliseconds now = pacer_->now();
            if (!lastTurn_ || now - *lastTurn_ >= interval_) {
                lastTurn_ = now;
                return true;
            }
            // E.g. interval 1000 ms, last turn at 200, now 700: it sleeps 500. The loop then
            // rechecks, as another thread may take the turn meanwhile.
            wait = *lastTurn_ + interval_ - now;
        }
        // Nothing is held while waiting.
        if (pacer_->pause(wait, &cancel))
            return false;
    }
}

} // namespace cdimport
