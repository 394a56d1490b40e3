#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "base/byte_order.h"

// The 44-byte header of a 44,100 Hz, 16-bit stereo WAVE file holding
// dataBytes of samples, for the benchmarks' generated sources.
namespace bench {

inline std::array<std::uint8_t, 44> cdWaveHeader(std::uint32_t dataBytes)
{
    std::array<std::uint8_t, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    base::putLe32(h, 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    base::putLe32(h, 16, 16);
    base::putLe16(h, 20, 1);
    base::putLe16(h, 22, 2);
    base::putLe32(h, 24, 44100);
    base::putLe32(h, 28, 176400);
    base::putLe16(h, 32, 4);
    base::putLe16(h, 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    base::putLe32(h, 40, dataBytes);
    return h;
}

} // namespace bench
