#include "vdrive/write_session.h"

#include <algorithm>

namespace vdrive {

bool holdsAudio(std::span<const std::uint8_t> block)
{
    return std::any_of(block.begin(), block.end(), [](std::uint8_t b) { return b != 0; });
}

} // namespace vdrive
