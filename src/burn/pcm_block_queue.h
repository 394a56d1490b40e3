#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "audio/block_sink.h"
#include "audio/pcm_block.h"
#include "base/manual_reset_event.h"

namespace burn {

// The burn's block queue: one-second PCM blocks, first in first out, from the
// decode thread (through the producers) to the write thread. At most
// kLimit blocks are queued; a producer waits for room. One lock guards the
// queue and is held only for a count, an append, a take or the unlinking of
// the blocks on a clear: never across a sleep, the allocation or freeing of
// audio, or a driver call.
class PcmBlockQueue final : public audio::BlockSink {
public:
    static constexpr std::size_t kLimit = 100;

    explicit PcmBlockQueue(base::ManualResetEvent& stop);
    ~PcmBlockQueue() override;
    PcmBlockQueue(const PcmBlockQueue&) = delete;
    PcmBlockQueue& operator=(const PcmBlockQueue&) = delete;

    // audio::BlockSink
    bool hasRoom() override;
    void append(std::unique_ptr<audio::PcmBlock> block) override;
    base::ManualResetEvent& stopEvent() override { return stop_; }

    std::size_t count() const;
    // The head block, or null when the queue is empty.
    std::unique_ptr<audio::PcmBlock> takeHead();
    // Waits until a block is queued or the timeout passes (the write
    // thread's look at an empty queue); true when a block is queued.
    bool waitForBlock(std::chrono::milliseconds timeout) const;
    // Frees every block still queued and empties the queue (the burn dialog
    // does this on cancel and on error).
    void FreeBlockQueue();

    // The smallest number of blocks the write thread found queued when it
    // took a block, from its second take until the end of the stream was
    // queued; empty when it never looked in that time. A value of 0 means
    // the writer had to wait for audio.
    std::optional<std::size_t> smallestDepthWhileFeeding() const;
    // The same, counted only after the queue first held kLimit blocks (the
    // producers had got ahead); empty when it never filled.
    std::optional<std::size_t> smallestDepthOnceFull() const;

private:
    base::ManualResetEvent& stop_;
    mutable std::mutex lock_;
    mutable std::condition_variable queued_;
    std::deque<std::unique_ptr<audio::PcmBlock>> blocks_;
    std::size_t takes_ = 0;
    bool streamEndQueued_ = false;
    std::optional<std::size_t> smallestDepth_;
    std::optional<std::size_t> smallestDepthOnceFull_;
    std::size_t largestDepth_ = 0;
};

} // namespace burn
