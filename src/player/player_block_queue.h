#pragma once
#include <memory>

#include "audio/block_sink.h"
#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "burn/pcm_block_queue.h"

namespace player {

// The player's block queue: the burn's bounded queue (at most 100 blocks,
// first in first out, one lock), which also tells the player window of each
// block appended (kMsgPlayerBlockQueued), so that the window takes blocks
// when they come instead of polling.
class PlayerBlockQueue final : public audio::BlockSink {
public:
    PlayerBlockQueue(base::ManualResetEvent& stop, base::Notifier& window) : blocks_(stop), window_(window) {}

    bool hasRoom() override { return blocks_.hasRoom(); }
    void append(std::unique_ptr<audio::PcmBlock> block) override;
    base::ManualResetEvent& stopEvent() override { return blocks_.stopEvent(); }

    std::unique_ptr<audio::PcmBlock> takeHead() { return blocks_.takeHead(); }
    bool empty() const { return blocks_.count() == 0; }
    // Frees every queued block.
    void clear() { blocks_.FreeBlockQueue(); }

private:
    burn::PcmBlockQueue blocks_;
    base::Notifier& window_;
};

} // namespace player
