#include "audio/pcm_block.h"

#include <new>

namespace audio {

std::unique_ptr<PcmBlock> PcmBlock::make(BlockKind kind)
{
    std::unique_ptr<PcmBlock> block(new (std::nothrow) PcmBlock);
    if (!block)
        return nullptr;
    block->kind = kind;
    block->payloadLength = kind == BLOCK_STREAM_END ? 0 : kPcmBlockBytes;
    return block;
}

} // namespace audio
