/*
 * Appends the block before posting kMsgPlayerBlockQueued, so the block is already queued when the
 * window handles the message.
 */
#include "player/player_block_queue.h"

#include "player/player_messages.h"

namespace player {

void PlayerBlockQueue::append(std::unique_ptr<audio::PcmBlock> block)
{
    blocks_.append(std::move(block));
    base::Message queued;
    queued.id = kMsgPlayerBlockQueued;
    window_.post(std::move(queued));
}

} // namespace player
