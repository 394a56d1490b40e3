#include "burn/pcm_block_queue.h"

#include <algorithm>
#include <utility>

namespace burn {

PcmBlockQueue::PcmBlockQueue(base::ManualResetEvent& stop) : stop_(stop)
{
}

PcmBlockQueue::~PcmBlockQueue()
{
    FreeBlockQueue();
}

bool PcmBlockQueue::hasRoom()
{
    return count() < kLimit;
}

std::size_t PcmBlockQueue::count() const
{
    std::lock_guard guard(lock_);
    return blocks_.size();
}

void PcmBlockQueue::append(std::unique_ptr<audio::PcmBlock> block)
{
    if (!block)
        return;
    const bool streamEnd = block->kind == audio::BLOCK_STREAM_END;
    {
        std::lock_guard guard(lock_);
        blocks_.push_back(std::move(block));
        largestDepth_ = std::max(largestDepth_, blocks_.size());
        if (streamEnd)
            streamEndQueued_ = true;
    }
    queued_.notify_all();
}

std::unique_ptr<audio::PcmBlock> PcmBlockQueue::takeHead()
{
    std::lock_guard guard(lock_);
    const std::size_t depth = blocks_.size();
    if (takes_ > 0 && !streamEndQueued_) {
        smallestDepth_ = std::min(smallestDepth_.value_or(depth), depth);
        if (largestDepth_ >= kLimit)
            smallestDepthOnceFull_ = std::min(smallestDepthOnceFull_.value_or(depth), depth);
    }
    if (blocks_.empty())
        return nullptr;
    ++takes_;
    std::unique_ptr<audio::PcmBlock> head = std::move(blocks_.front());
    blocks_.pop_front();
    return head;
}

bool PcmBlockQueue::waitForBlock(std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(lock_);
    return queued_.wait_for(guard, timeout, [this] { return !blocks_.empty(); });
}

void PcmBlockQueue::FreeBlockQueue()
{
    std::deque<std::unique_ptr<audio::PcmBlock>> unlinked;
    {
        std::lock_guard guard(lock_);
        unlinked.swap(blocks_);
    }
    // The blocks are freed here, outside the lock.
}

std::optional<std::size_t> PcmBlockQueue::smallestDepthWhileFeeding() const
{
    std::lock_guard guard(lock_);
    return smallestDepth_;
}

std::optional<std::size_t> PcmBlockQueue::smallestDepthOnceFull() const
{
    std::lock_guard guard(lock_);
    return smallestDepthOnceFull_;
}

} // namespace burn
