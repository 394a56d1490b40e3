#pragma once
#include <cstdint>
#include <span>

namespace device {

// One digital-audio read: blockCount blocks from startLba into buffer (whose
// size is the data length of the read). The import feature asks for at most
// 10 blocks of 2,352 bytes at a time.
struct CddaReadRequest {
    std::uint32_t startLba = 0;
    std::uint32_t blockCount = 0;
    std::span<std::uint8_t> buffer;
};

} // namespace device
